# vorn config on a fixture site of this format.
cp -r "$CASE/site" site && cd site && "$VORN" config
