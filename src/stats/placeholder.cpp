// placeholder
int StatsPlaceholder() { return 0; }
