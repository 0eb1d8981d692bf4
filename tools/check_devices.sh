#!/bin/sh
# After the tests: the machine's null and full devices must still be character devices.
# A test that wrote to one of them through a path that deletes or replaces its target
# would have left a regular file there.
status=0
for d in /dev/null /dev/full; do
  if [ ! -c "$d" ]; then
    echo "*** $d is no longer a character device: a test replaced it" >&2
    status=1
  fi
done
exit $status
