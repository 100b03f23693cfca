/*
 * The FreeType modules of the browser build: TrueType faces and monochrome
 * rendering. The kit hints every face for monochrome (kit_font.cpp), so
 * FreeType runs the face's own instructions and never the auto-hinter, and
 * draws with the monochrome rasteriser only.
 * tools/build-web.sh puts this file in place of FreeType's own list.
 */
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
