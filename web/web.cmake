# The browser build, read by CMakeLists.txt under Emscripten's toolchain
# (tools/build-web.sh runs it): the game from the same sources as the desktop,
# the kit's shared code with its web half, over the libraries that the script
# built into ZELVANE_WEB_PREFIX. The page's files go to ZELVANE_WEB_OUT.
set(ZELVANE_WEB_PREFIX "" CACHE PATH "where tools/build-web.sh installed FreeType, SDL2, SDL2_ttf and SDL2_image")
set(ZELVANE_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "the folder the page is written to")
set(ZELVANE_WEB_FONT "" CACHE FILEPATH "the face the page ships, cut down to the game's characters")

add_compile_options(-Oz -flto)
# The page starts the program with no options: the command line's parser
# stays out of the code it fetches (src/hall/command_line.cpp).
add_compile_definitions(ZELVANE_NO_OPTIONS)

file(GLOB KIT_SHARED CONFIGURE_DEPENDS src/kit/*.cpp)
list(FILTER KIT_SHARED EXCLUDE REGEX "platform_.*\\.cpp$")
set(ZELVANE_WEB_TABLES "" CACHE PATH "where tools/build-web.sh wrote the CP932 table")
add_library(zelvane_kit_web STATIC ${KIT_SHARED} src/kit/platform_web.cpp src/kit/web/fontconfig.cpp
            src/kit/web/iconv.cpp)
target_include_directories(zelvane_kit_web PUBLIC src)
target_include_directories(zelvane_kit_web PRIVATE src/kit/web ${ZELVANE_WEB_PREFIX}/include/SDL2 ${ZELVANE_WEB_TABLES})
target_link_libraries(zelvane_kit_web PUBLIC ${ZELVANE_WEB_PREFIX}/lib/libSDL2_ttf.a ${ZELVANE_WEB_PREFIX}/lib/libSDL2_image.a
                      ${ZELVANE_WEB_PREFIX}/lib/libSDL2.a ${ZELVANE_WEB_PREFIX}/lib/libfreetype.a)

# CLI11 is a header library; the script stages its headers beside the others.
add_library(zelvane_web_cli11 INTERFACE)
target_include_directories(zelvane_web_cli11 INTERFACE ${ZELVANE_WEB_PREFIX}/include)

# The compiled catalogs (CMakeLists.txt), put where the program finds them
# from its own path (../share/locale).
set(catalogs)
foreach(mo ${ZELVANE_CATALOGS})
  file(RELATIVE_PATH name ${CMAKE_BINARY_DIR}/locale ${mo})
  list(APPEND catalogs "SHELL:--preload-file ${mo}@/zelvane/share/locale/${name}")
endforeach()

zelvane_game_subsystems(zelvane_web_cli11)

# The program sees itself installed at /zelvane/bin/zelvane (web/kit.js), its
# default images and sound at ../share/zelvane and the face at ../share/fonts.
# The sound goes as tools/build-web.sh wrote it again (IMA ADPCM, a quarter of the bytes).
set(ZELVANE_WEB_SOUND "${CMAKE_SOURCE_DIR}/data/oto.wav" CACHE FILEPATH "the page's copy of data/oto.wav")
set(media "SHELL:--preload-file ${ZELVANE_WEB_SOUND}@/zelvane/share/zelvane/oto.wav")
# The lamp images as tools/build-web.sh wrote them again (a palette of 256 colours).
set(ZELVANE_WEB_IMAGES "${CMAKE_SOURCE_DIR}/data" CACHE PATH "the page's copies of the lamp images")
foreach(file lamp1.png lamp2.png lamp3.png lamp4.png nasi1.png nasi2.png nasi3.png nasi4.png)
  list(APPEND media "SHELL:--preload-file ${ZELVANE_WEB_IMAGES}/${file}@/zelvane/share/zelvane/${file}")
endforeach()
add_executable(zelvane src/hall/main.cpp web/files_saved.cpp web/page_language.cpp)
target_link_libraries(zelvane PRIVATE zelvane_hall zelvane_kit_web)
set_target_properties(zelvane PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${ZELVANE_WEB_OUT})
# Asyncify lets the program's blocking waits hand the tab back to the browser;
# it instruments every function that may be on the stack in a wait, and every
# function with an indirect call may be. The libraries' functions named in
# asyncify-remove.txt (the C and C++ libraries' streams, strings and
# allocation, FreeType, SDL, stb_image) never call back into the game, so they
# are left plain: a fifth less code to fetch. Of the game's own, only the
# drawing of text and of the screens' figures, the loading of images and
# sounds and the parsing of numbers are listed there: they never wait. The
# rest keeps the safe default.
target_link_options(zelvane PRIVATE -Oz -flto -sMALLOC=emmalloc -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1
                    -sASYNCIFY_REMOVE=@${CMAKE_SOURCE_DIR}/web/asyncify-remove.txt
                    -sEXIT_RUNTIME=1 -sENVIRONMENT=web -lidbfs.js
                    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/kit.js" ${media}
                    "SHELL:--preload-file ${ZELVANE_WEB_FONT}@/zelvane/share/fonts/ipag.ttf" ${catalogs})
add_dependencies(zelvane zelvane_catalogs)
set_property(TARGET zelvane APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/kit.js ${CMAKE_SOURCE_DIR}/web/asyncify-remove.txt ${ZELVANE_WEB_FONT} ${ZELVANE_WEB_SOUND}
             ${ZELVANE_CATALOGS})
