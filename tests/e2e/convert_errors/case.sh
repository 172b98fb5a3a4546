# convert's errors end the run with one ERROR line and a normal status: no
# content folder, an empty one, a front matter that does not read (files
# before it stay converted, files after it untouched).
mkdir nocontent && (cd nocontent && printf 'baseurl = "http://example.org/"\n' > config.toml &&
  "$VORN" convert toTOML --unsafe; echo "status $?")
mkdir -p empty/content && (cd empty && printf 'baseurl = "http://example.org/"\n' > config.toml &&
  "$VORN" convert toTOML --unsafe; echo "status $?")
cp -r "$CASE/site" site && (cd site && "$VORN" convert toTOML --unsafe; echo "status $?")
mkdir -p out && cp -r site/content out/content
