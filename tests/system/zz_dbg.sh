source "$(dirname "$0")/desktop.sh"
start_desktop
xev -root -event substructure -event property >"$WORK/events" 2>&1 &
PIDS+=($!)
sleep 0.3
t0=$(date +%s%N)
start_panel
echo "panel up after $(( ($(date +%s%N) - t0)/1000000 )) ms"
n0=$(grep -c CreateNotify "$WORK/events")
for i in $(seq 60); do
  n=$(grep -c CreateNotify "$WORK/events")
  [ $n != $n0 ] && { echo "new create after $(( ($(date +%s%N) - t0)/1000000 )) ms"; n0=$n; }
  sleep 0.05
done
