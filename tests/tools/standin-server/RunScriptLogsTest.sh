#!/usr/bin/env bash
# Two runs of scripts/run at once keep a server log each: the second neither empties nor takes
# over the first one's. Usage: RunScriptLogsTest.sh <source dir> <build dir>
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'touch "$work/go"; wait; rm -rf "$work"' EXIT

# A client that stays until told to go, and one that ends at once.
cat >"$work/waiting-client" <<STUB
#!/usr/bin/env bash
touch "$work/started"
for _ in \$(seq 300); do [ -e "$work/go" ] && exit 0; sleep 0.1; done
exit 1
STUB
printf '#!/usr/bin/env bash\nexit 0\n' >"$work/quick-client"
chmod +x "$work/waiting-client" "$work/quick-client"

run() {
  BUILD_DIR="$build_dir" RUN_SKIP_BUILD=1 QT_QPA_PLATFORM=offscreen CLIENT="$1" "$source_dir/scripts/run"
}
log_of() { sed -n 's/.*its log in \([^;]*\);.*/\1/p' "$1"; }

run "$work/waiting-client" >"$work/first.out" 2>&1 &
for _ in $(seq 300); do [ -e "$work/started" ] && break; sleep 0.1; done
[ -e "$work/started" ] || { echo "the first run did not start its client"; cat "$work/first.out"; exit 1; }
first_log=$(log_of "$work/first.out")
first_text=$(cat "$first_log")

run "$work/quick-client" >"$work/second.out" 2>&1
second_log=$(log_of "$work/second.out")

fail=0
if [ -z "$first_log" ] || [ -z "$second_log" ] || [ "$first_log" = "$second_log" ]; then
  echo "the runs share a log: '$first_log' and '$second_log'"
  fail=1
fi
if [ -z "$first_text" ] || [ "$(cat "$first_log")" != "$first_text" ]; then
  echo "the second run changed the first run's log '$first_log'"
  fail=1
fi
grep -q '^PORT=' "$second_log" || { echo "the second run's log lacks its port"; fail=1; }
touch "$work/go"
wait
rm -f "$first_log" "$second_log"
exit "$fail"
