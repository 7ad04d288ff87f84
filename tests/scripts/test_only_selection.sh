#!/usr/bin/env bash
# scripts/test.sh --only PATTERN --list: a pattern naming no test program fails, a
# selection that leaves no test fails, and a unit's selection holds every test of
# its program, whatever its suites are called, and no other test.
#
#   test_only_selection.sh SCRIPTS/TEST.SH BUILD-FOLDER
set -uo pipefail
testsh=$1
export LOBPRESS_TEST_BUILD=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# A pattern that names no test program.
if out=$("$testsh" --only 'NoSuchUnitAnywhere' --list 2>&1); then
  fail "a pattern that names no program passed: $out"
fi

# test_TextUtilities holds the TextUtilities and the StringEscapeConverter suites.
program="$LOBPRESS_TEST_BUILD/tests/common/test_TextUtilities"
if [ ! -x "$program" ]; then
  echo "test_TextUtilities is not built in $LOBPRESS_TEST_BUILD" >&2
  exit 77
fi
expected=$("$program" --gtest_list_tests | grep -c '^  ')
for args in "--only ^TextUtilities\$ --list" "--no-fuzz --only ^TextUtilities\$ --list"; do
  # shellcheck disable=SC2086 # the words of $args are the arguments
  if ! out=$("$testsh" $args 2>&1); then
    fail "test.sh $args failed: $out"
    continue
  fi
  listed=$(grep -cE '^ *Test +#' <<<"$out")
  ours=$(grep -cE '^ *Test +#[0-9]+: common\.TextUtilities\.' <<<"$out")
  [ "$listed" = "$expected" ] || fail "test.sh $args lists $listed tests, the program holds $expected"
  [ "$ours" = "$listed" ] || fail "test.sh $args lists tests of other programs: $out"
  grep -qE ': common\.TextUtilities\.StringEscapeConverter\.' <<<"$out" \
    || fail "test.sh $args leaves out the StringEscapeConverter suite"
  grep -qE ': common\.TextUtilities\.TextUtilities\.' <<<"$out" \
    || fail "test.sh $args leaves out the TextUtilities suite"
done

# A selection that ctest's own arguments empty is a failure, not a pass.
if out=$("$testsh" --only '^TextUtilities$' --list -E . 2>&1); then
  fail "a selection with no test left passed: $out"
fi

[ "$failures" = 0 ]
