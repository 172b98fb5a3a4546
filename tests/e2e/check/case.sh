# check prints the build plan of the site: each page with its renderer and
# layout candidates, then its targets.
cp -r "$CASE/site" site && cd site && "$VORN" check
echo "status $?"
