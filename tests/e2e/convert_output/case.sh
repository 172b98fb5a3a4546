# convert with --output: the converted files land below the output folder
# at the sources' whole absolute paths; the content folder stays as it was,
# and only content files are converted.
cp -r "$CASE/site" site && cd site
"$VORN" convert toYAML -o conv
echo "status $?"
find conv -type f | sed "s|$PWD|<SITE>|" | sort
mkdir -p ../out
cp -r "conv$PWD/content" ../out/converted
cp -r content ../out/content
# The dates in full, past the date marks of the comparison.
grep -h 'date\|when' "conv$PWD/content/post/a.md" | tr -- '-:' '..'
