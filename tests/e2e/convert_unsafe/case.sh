# convert without --output writes nothing unless --unsafe is given; with it
# the content files are rewritten in place, keeping their modes.
cp -r "$CASE/site" site && cd site
chmod 600 content/post/a.md
"$VORN" convert toJSON
echo "status $?"
"$VORN" convert toTOML --unsafe
echo "status $?"
stat -c '%a %n' content/post/a.md content/post/b.md
mkdir -p ../out && cp -r content ../out/content
