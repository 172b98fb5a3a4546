# benchmark with no builds still writes its profile: a CPU profile in the
# profiler's binary format (header words 0, 3, 0, the period, 0), or with
# --memprofile only a heap profile (text), even when --cpuprofile is given.
cp -r "$CASE/site" site && cd site
"$VORN" benchmark -n 0 --cpuprofile cpu.prof 2>/dev/null
echo "status $?"
od -An -tu8 -N40 cpu.prof | tr -s ' ' | sed 's/^ //'
"$VORN" benchmark -n 0 --cpuprofile cpu2.prof --memprofile mem.prof 2>/dev/null
echo "status $?"
head -c 13 mem.prof; echo
ls
