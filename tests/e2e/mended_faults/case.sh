# The faults these commands must not have, one line each: a name, the
# fixture it runs on (fixtures/<name>), and the commands, run in a copy of
# the fixture. What each printed, with vorn's exit status, goes to standard output, its content
# folder afterwards to out/<name>/ (unchanged where nothing may change).
cases=(
  "convert_unencodable_left_whole|toml_null|vorn convert toTOML --unsafe"
  "convert_nested_null_left_whole|nested_null|vorn convert toTOML --unsafe"
  "convert_non_content_passed_over|mixed|vorn convert toYAML --unsafe"
  "convert_mode_kept|onepage|chmod 640 content/a.md; vorn convert toJSON --unsafe; stat -c '%a %n' content/a.md content/b.md"
  "convert_output_onto_sources|onepage|vorn convert toYAML -o /"
  "convert_output_link_onto_sources|onepage|ln -s / root; vorn convert toYAML -o root"
  "convert_output_onto_sources_unsafe|onepage|vorn convert toYAML -o / --unsafe"
  "convert_write_failure|onepage|mkdir -p \"conv\$PWD/content/a.md\"; vorn convert toYAML -o conv; find conv -type f | sed \"s|\$PWD|<SITE>|\""
  "undraft_title_mentions_draft|drafts|vorn undraft content/title.md"
  "undraft_empty_old_date|drafts|vorn undraft content/emptydate.md"
  "undraft_no_line_changed|drafts|vorn undraft content/nextline.md"
  "undraft_through_link_keeps_mode|drafts|chmod 600 content/real.md; ln -s real.md content/link.md; vorn undraft content/link.md; stat -c '%a %F %n' content/real.md content/link.md"
  "benchmark_profile_link_refused|onepage|echo keep > target; ln -s target prof; vorn benchmark -n 0 --cpuprofile prof; cat target"
)
# vorn, then its exit status.
vorn() {
  "$VORN" "$@"
  echo "status $?"
}
mkdir out
for line in "${cases[@]}"; do
  IFS='|' read -r name fixture commands <<<"$line"
  echo "== $name"
  cp -r "$CASE/fixtures/$fixture" "$name"
  (cd "$name" && eval "$commands")
  cp -r "$name/content" "out/$name"
done
