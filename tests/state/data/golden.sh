#!/bin/sh
# Writes the save files of this folder again with the programs of a build folder, the
# listings SaveGolden (tests/state/test_savegolden.cpp) compares their restores with (what
# golden.dat listed just before it saved, carriage returns dropped), and the words the
# restore of each puts back outside the main array, value by value (golden_*.words,
# written by the test programs of the same build from the binary file, and checked against
# the text file). Only for a deliberate change of the save layout, or of the version to
# its first decimal (RESTORE refuses a file of another): the files stand for what users
# have saved, and SaveGolden failing on them says their words moved. A run of golden.dat
# that reports an error (a " *** " line) stops it before it writes that program's files.
#   tests/state/data/golden.sh build
set -eu
build=$(cd "${1:?usage: golden.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for v in dp sp; do
  program=$build/mura
  [ "$v" = sp ] && program=$build/mura_sp
  (cd "$work" && env -u DISPLAY XDG_CONFIG_HOME="$work/config" "$program" \
    < "$here/golden.dat" > "$work/out" 2>&1)
  ! grep -B2 '^ \*\*\* ' "$work/out" || exit 1
  tr -d '\r' < "$work/out" | sed -n '/^mura:; listing$/,/^mura:; end of listing$/p' \
    > "$here/golden_$v.lst"
  mv "$work/golden.sav" "$here/golden_$v.sav"
  mv "$work/golden.txt" "$here/golden_$v.txt"
  (cd "$work" && env -u DISPLAY XDG_CONFIG_HOME="$work/config" \
    MURA_GOLDEN_WORDS="$here/golden_$v.words" "$build/tests/mura_tests_$v" \
    --gtest_filter=SaveGolden.RestoredWordsEqualTheSavedModelsWords > "$work/out" 2>&1) ||
    { cat "$work/out"; exit 1; }
done
