# Root flags the user gave win over the config file, whatever their value;
# the base URL gets its slash; the config file's CacheDir is replaced; a
# theme wanting a newer version is reported and the run goes on. The
# config file's verbose lowers the console threshold to INFO.
cp -r "$CASE/site" site
"$VORN" config --source site --buildDrafts=false --uglyUrls --baseUrl http://flag.org/sub \
  --theme fancy --destination out-public --editor vi --cacheDir cache
echo "status $?"
test -d cache && echo "cache folder made"
echo "== named config file, no search"
cp site/config.toml other.toml
echo 'title = "named"' >> other.toml
"$VORN" config --config other.toml --source site | grep -E '^(title|workingdir|baseurl) '
