# undraft on a YAML draft with a date, a TOML draft without one, and the
# files it refuses: not a draft, JSON on one line, no front matter, a
# missing file, and no argument at all (usage, then FATAL with status 1).
cp -r "$CASE/site" site && cd site
for f in yaml nodate published oneline bare missing; do
  "$VORN" undraft "content/$f.md"
  echo "status $?"
done
"$VORN" undraft 2>&1
echo "status $?"
mkdir -p ../out && cp -r content ../out/content
