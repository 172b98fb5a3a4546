# A theme without a static folder: reported, and no static file is copied,
# the site's own included; the build goes on. A first build that fails ends
# the run with status -1 and copies what the static folders hold first.
mask() { sed -E 's/^in [0-9]+ ms$/in <N> ms/'; }
cp -r "$CASE/theme_without_static" "$CASE/bad_front_matter" .
# An empty content folder (git keeps no empty folders).
mkdir -p theme_without_static/content
(cd theme_without_static && "$VORN" -d ../out/theme_without_static | mask; echo "status ${PIPESTATUS[0]}")
(cd bad_front_matter && "$VORN" -d ../out/bad_front_matter | mask; echo "status ${PIPESTATUS[0]}")
