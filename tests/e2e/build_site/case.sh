# The root command on a small site with a theme: static files of the theme,
# then the site's, and the pages; the summary ends in "in N ms".
cp -r "$CASE/site" site && cd site && "$VORN" -d ../out | sed -E 's/^in [0-9]+ ms$/in <N> ms/'
exit "${PIPESTATUS[0]}"
