#!/usr/bin/env bash
# scripts/check-leftovers over a stand-in build whose one test program makes
# shared-memory objects: an object of another program, made and kept while
# the run goes on, is not the tests' and passes; an object that the test
# leaves under the run's prefix fails the run.
#   check_leftovers_test.sh CHECK_LEFTOVERS
set -uo pipefail
check=$1
fake=$(mktemp -d "${TMPDIR:-/tmp}/omb-leftovers-test-XXXXXX")
unrelated="omb-unrelated-$$-$RANDOM"
cleanup() {
  rm -f "/dev/shm/$unrelated" /dev/shm/*"omb-selfcheck-$$"*
  rm -rf "$fake"
}
trap cleanup EXIT
mkdir -p "$fake/bin"

# The test program: makes another program's object, and with LEAVE set, one
# under the tests' prefix as a test of the engine would name it.
cat >"$fake/bin/test_fake" <<SCRIPT
#!/usr/bin/env bash
: >"/dev/shm/$unrelated"
if [ -n "\${LEAVE:-}" ]; then
  : >"/dev/shm/\${OMB_TEST_OBJECT_PREFIX}omb-selfcheck-$$_mem"
  : >"/dev/shm/sem.\${OMB_TEST_OBJECT_PREFIX}omb-selfcheck-$$_request"
fi
exit 0
SCRIPT
chmod +x "$fake/bin/test_fake"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

out=$("$check" --whole -j 1 "$fake" 2>&1)
status=$?
[ $status -eq 0 ] || fail "another program's object failed the run (status $status): $out"
[ -e "/dev/shm/$unrelated" ] || fail "the stand-in test did not run"
rm -f "/dev/shm/$unrelated"

out=$(LEAVE=1 "$check" --whole -j 1 "$fake" 2>&1)
status=$?
[ $status -eq 1 ] || fail "a test's leftover passed the run (status $status): $out"
for object in "omblt[0-9a-f]*-omb-selfcheck-$$_mem" "sem\.omblt[0-9a-f]*-omb-selfcheck-$$_request"; do
  grep -q "/dev/shm/$object\$" <<<"$out" || fail "$object is not reported: $out"
done
grep -q "$unrelated" <<<"$out" && fail "another program's object is reported: $out"

[ $failures -eq 0 ] && echo "check-leftovers: passes over others' objects, fails on the tests' own"
exit $((failures > 0))
