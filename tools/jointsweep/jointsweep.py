#!/usr/bin/env python3
"""jointsweep.py: sweeps glued, bonded and unglued joints through one or more builds of
mura and mura_sp and checks the joints' invariants. See README.md beside this file.

  jointsweep.py [--quick | --suite] [-j JOBS] [--work DIR] [options] [NAME=]BUILD ...

BUILD is a folder holding mura and/or mura_sp; NAME (default: the folder's name, or its
parent's when it is called build) labels its column. Exit status: 0 every invariant holds
in every build (and no unglued listing moved between builds), 1 something breaks, 2 the
sweep could not run.
"""
import argparse
import collections
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # keep the project's tools/ free of caches
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import checks    # noqa: E402
import families  # noqa: E402

PROGS = ('mura', 'mura_sp')

# The suite's table: a few sessions of each family, the geometries where the contact code
# has been seen to fail first, then some that hold. Each runs under both programs.
SUITE = [
    # glued joints whose ends lie 0.1-0.2 mm from the other side's, static large strain
    'ends-x.glue.4-4.1-1u.in0.0001.SL',
    'ends-x.glue.3-2.1-3u.mix0.0002.SL',
    # a bonded block with its ends 0.1 mm inside, pulled to 0.98 of its strength, static large
    # strain
    'pull-edge-hold.edge.1-1u.o8.SL',
    # glued landings on unequal meshes in dynamic large strain
    'land.glue.3-2.kn1e+10.v1.DL',
    'land.glue.4-3.kn1e+09.v0.DL',
    # typed at map coordinates: bonded 1:1, glued 1:7 falling, a bonded pull
    'hang.tbond.1-1u.m1e3.SL',
    'hang.glue.1-7d.m1e3.SL',
    'pull-hold.off.1-3u.m1e3.SL',
    # bonded blocks resting on a slope, an end 0.1 mm off a base node, static large strain
    'rest.tbond.1-5d.3-3.mid-0.0001.kn1e+09.o6.SL',
    'rest.tbond.1-7u.3-6.end+0.0001.kn1e+08.o6.SL',
    # a block on a block, frictional, stiff springs, static large strain
    'stiff.fric.8-8.kn1e+10.o6.SL',
    'stiff.fric.8-8.kn1e+11.o6.SL',
    # unglued landings settled in static large strain (a frictional contact that bears
    # nothing counts only the overlap when it closes)
    'land.fric.2-8.kn1e+09.v0.SL',
    'land.fric.4-5.kn1e+10.v0.SL',
    # these hold
    'hang.glue.1-7d.o8.DL',
    'pull-edge-hold.edge.1-1u.o8.SS',
    'pull-break.off.1-3u.o8.SL',
    'pull-shear-hold.off.1-3u.o8.DL',
    'land.glue.4-4.kn1e+10.v1.DL',
    'gap.glue.4-4.0.d3e-05.tdef.SL',
    'stiff.fric.8-8.kn1e+09.o6.SL',
    'stiff.fric.8-8.kn1e+10.o6.SS',
    # a cohesive block offset half a zone holds at 0.9 of c x overlap, a frictional one slides
    # at 1.1 of tan(phi) x its weight; a footing at 300 m in mura_sp as in mura
    'stagger-hold.coh.half.kn1e+09.r0.9.SL',
    'stagger-slide.fric.on.kn1e+09.r1.1.SL',
    # a frictional block of 5 zones on 4 settled in small strain, pushed in static large
    # strain past the base nodes under its ends
    'stagger-hold.fric.5-4.kn1e+09.r0.6.SS_SL',
    'site.foot.fric.y300.kn1e+08.SL',
]

FAMILY_ORDER = ['hang', 'hang-steep', 'hang-unglued', 'gap', 'gap-unglued', 'ends-win', 'ends-x',
                'pull-hold', 'pull-break', 'pull-edge-hold', 'pull-edge-break', 'pull-shear-hold',
                'pull-shear-break', 'land', 'land-unglued', 'rest', 'stiff', 'stagger-hold', 'stagger-slide',
                'site', 'slope-rest', 'noclose']
COORD_ORDER = ['origin', 'y300', 'map1e3', 'map1e4', 'map1e5', 'map1e6', 'x1e6', 'map1e7', 'x1e7']


def row_key(r):
    f = r['family']
    return (FAMILY_ORDER.index(f) if f in FAMILY_ORDER else 99, f,
            PROGS.index(r['prog']) if r['prog'] in PROGS else 9, r['prog'],
            COORD_ORDER.index(r['coords']) if r['coords'] in COORD_ORDER else 9,
            families.MODES8.index(r['mode']) if r['mode'] in families.MODES8 else 99, r['mode'])


def hashed(name):
    return hashlib.sha1(name.encode()).hexdigest()


def select(cases, a):
    everything = cases
    if a.suite:
        byname = {c['name']: c for c in cases}
        missing = [n for n in SUITE if n not in byname]
        if missing:
            raise SystemExit('jointsweep: suite sessions missing from the sweep: ' + ', '.join(missing))
        cases = [byname[n] for n in SUITE]
    elif a.quick:
        # every row of the table, a couple of its cases each, the same ones every time
        rows = collections.defaultdict(list)
        for c in cases:
            rows[(c['family'], c['coords'], c['mode'])].append(c)
        cases = []
        for k in rows:
            cases += sorted(rows[k], key=lambda c: hashed(c['name']))[:a.per_row]
    if a.families:
        want = a.families.split(',')
        cases = [c for c in cases if any(c['family'] == w or c['name'].startswith(w) for w in want)]
    # a session compared with another of the same program brings it along
    byname = {c['name']: c for c in everything}
    names = {c['name'] for c in cases}
    for c in list(cases):
        if c.get('pair') and c['pair'][0] == 'steps' and c['pair'][1] not in names:
            names.add(c['pair'][1])
            cases.append(byname[c['pair'][1]])
    return cases


# ---------------------------------------------------------------- running


def run_one(a, exe, case):
    """Runs one session in a fresh folder with its own settings, home and temporary
    folders, no display; returns (stdout, status, seconds)."""
    w = tempfile.mkdtemp(prefix='s', dir=os.path.join(a.work, 'slots'))
    try:
        for sub in ('run', 'cfg', 'home', 'tmp'):
            os.makedirs(os.path.join(w, sub))
        env = {'PATH': '/usr/bin:/bin', 'HOME': w + '/home', 'TMPDIR': w + '/tmp', 'TZ': 'UTC',
               'XDG_CONFIG_HOME': w + '/cfg', 'OMP_NUM_THREADS': '1', 'LANG': 'C', 'LC_ALL': 'C'}
        t0 = time.time()
        with open(w + '/out', 'wb') as fo:
            p = subprocess.Popen([exe], stdin=subprocess.PIPE, stdout=fo, stderr=subprocess.STDOUT,
                                 cwd=w + '/run', env=env, start_new_session=True)
            try:
                p.communicate((case['script'] + 'stop\n').encode(), timeout=a.timeout)
                status = 'ok' if p.returncode == 0 else 'rc %d' % p.returncode
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
                status = 'timeout'
        dt = time.time() - t0
        out = open(w + '/out', 'rb').read().decode('latin-1')
        return out, status, dt
    finally:
        shutil.rmtree(w, ignore_errors=True)


def keep(a, build, prog, case, out):
    d = os.path.join(a.work, 'keep', build, prog)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, case['name'] + '.dat'), 'w') as f:
        f.write(case['script'] + 'stop\n')
    with open(os.path.join(d, case['name'] + '.out'), 'w') as f:
        f.write(out)


def run_all(a, builds, cases, outf):
    tasks = [(b, p, c) for c in cases for b, bdir in builds for p in a.programs
             if os.access(os.path.join(bdir, p), os.X_OK)]
    bdirs = dict(builds)
    order = {b: k for k, (b, _) in enumerate(builds)}
    total = len(tasks)
    q = collections.deque(tasks)
    lock = threading.Lock()
    done = [0]
    results = []
    outs = {}   # the output of sessions compared after the runs, until then
    partners = {c['pair'][1] for c in cases if c.get('pair') and c['pair'][0] == 'steps'}
    step = max(1, total // 20)
    t0 = time.time()

    def worker():
        while True:
            with lock:
                if not q:
                    return
                b, p, c = q.popleft()
            try:
                out, status, dt = run_one(a, os.path.join(bdirs[b], p), c)
            except OSError as e:
                out, status, dt = '', 'could not run: %s' % e, 0.0
            ok, fails, sm = checks.evaluate(c, out, status, p)
            if c.get('pair') or c['name'] in partners:
                with lock:
                    outs[(b, p, c['name'])] = out
            r = dict(build=b, border=order[b], prog=p, case=c['name'], family=c['family'], coords=c['coords'], mode=c['mode'],
                     passed=ok, fails=fails, status=status, time=round(dt, 3), summary=sm,
                     unglued=c['unglued'], params=c['params'])
            if c['unglued']:
                r['digest'], r['steps'] = checks.digest(out)
            if (not ok or a.keep_all) and not c.get('pair') and c['name'] not in partners:
                keep(a, b, p, c, out)
            with lock:
                results.append(r)
                outf.write(json.dumps(r) + '\n')
                outf.flush()
                done[0] += 1
                if not a.suite and (done[0] % step == 0 or done[0] == total):
                    print('  %d/%d sessions, %.0f s' % (done[0], total, time.time() - t0), file=sys.stderr,
                          flush=True)
    ts = [threading.Thread(target=worker) for _ in range(a.jobs)]
    for t in ts:
        t.start()
    for t in ts:
        t.join()
    byname = {c['name']: c for c in cases}
    pairing(results, byname)
    # a failing session that was compared with another is kept with its partner
    kept = set()
    for r in results:
        k = (r['build'], r['prog'], r['case'])
        if k not in outs or not (not r['passed'] or a.keep_all):
            continue
        p = byname[r['case']]['pair']
        mates = [] if not p else [(r['build'], 'mura', r['case'])] if p[0] == 'sp' else [(r['build'], r['prog'], p[1])]
        for kk in [k] + mates:
            if kk in outs and kk not in kept:
                kept.add(kk)
                keep(a, kk[0], kk[1], byname[kk[2]], outs[kk])
    # the pairings change verdicts: the file is written again
    outf.seek(0)
    outf.truncate()
    for r in results:
        outf.write(json.dumps(r) + '\n')
    return results


def pairing(results, byname):
    """Checks that compare two sessions of a build, once both have run: mura_sp against
    mura of the same case ('sp'), or a case against another of the same program ('steps').
    A session whose partner was not run is marked unpaired and judged on its own."""
    idx = {(r['build'], r['prog'], r['case']): r for r in results}
    for r in results:
        c = byname.get(r['case'])
        p = c and c.get('pair')
        if not p or (p[0] == 'sp' and r['prog'] != 'mura_sp'):
            continue
        other = idx.get((r['build'], 'mura', r['case']) if p[0] == 'sp' else (r['build'], r['prog'], p[1]))
        if other is None:
            r['unpaired'] = True
            continue
        f = checks.pair(c, r.get('summary') or {}, other.get('summary') or {})
        if f:
            r['fails'] = r['fails'] + f
            r['passed'] = False


# ---------------------------------------------------------------- the report


def report(results, bnames, a):
    """The table (passing/cases per build for each family, program, coordinates and mode),
    the 'worse than' rows and the unglued listings that moved. Returns (lines, breaches)."""
    rows = collections.OrderedDict()
    byrun = {}
    for r in sorted(results, key=row_key):
        rows.setdefault((r['family'], r['prog'], r['coords'], r['mode']), []).append(r)
        byrun[(r['build'], r['prog'], r['case'])] = r
    out = []
    wf = max([len('family')] + [len(k[0]) for k in rows])
    head = '%-*s  %-7s  %-6s  %-5s' % (wf, 'family', 'program', 'coords', 'mode')
    head += ''.join('  %11s' % b[:11] for b in bnames)
    out += [head, '-' * len(head)]
    breaches = 0
    for k, rs in rows.items():
        cells = []
        for b in bnames:
            mine = [r for r in rs if r['build'] == b]
            npass = sum(1 for r in mine if r['passed'])
            breaches += len(mine) - npass
            cells.append('%d/%d' % (npass, len(mine)) if mine else '-')
        out.append('%-*s  %-7s  %-6s  %-5s' % (wf, *k) + ''.join('  %11s' % c for c in cells))
    # worse than: rows where build X fails cases that build Y passes
    for x in bnames:
        for y in bnames:
            if x == y:
                continue
            worse = []
            for k, rs in rows.items():
                names = sorted({r['case'] for r in rs if r['build'] == x and not r['passed']
                                and byrun.get((y, r['prog'], r['case']), {}).get('passed')})
                if names:
                    worse.append((k, names))
            if not worse:
                continue
            n = sum(len(v) for _, v in worse)
            out += ['', '%s worse than %s: %d sessions in %d rows (failing in %s, passing in %s)'
                    % (x, y, n, len(worse), x, y)]
            for k, names in worse:
                shown = names if a.show <= 0 else names[:a.show]
                out.append('  %s %s %s %s: %d' % (*k, len(names)))
                for nm in shown:
                    fr = byrun[(x, k[1], nm)]
                    out.append('    %s  [%s]' % (nm, '; '.join(fr['fails'])[:150]))
                if len(shown) < len(names):
                    out.append('    ... %d more' % (len(names) - len(shown)))
    # unglued joints: the listing of every build against the first build's
    if len(bnames) > 1:
        ref = bnames[0]
        for b in bnames[1:]:
            moved = collections.OrderedDict()
            ncmp = 0
            for k, rs in rows.items():
                for r in rs:
                    if r['build'] != b or not r.get('digest'):
                        continue
                    o = byrun.get((ref, r['prog'], r['case']))
                    if not o or not o.get('digest'):
                        continue
                    ncmp += 1
                    if o['digest'] != r['digest']:
                        moved.setdefault(k, []).append(r['case'])
            n = sum(len(v) for v in moved.values())
            out += ['', 'unglued joints, %s against %s: %d of %d sessions print other digits'
                    % (b, ref, n, ncmp)]
            for k, names in moved.items():
                out.append('  %s %s %s %s: %d' % (*k, len(names)))
                for nm in (names if a.show <= 0 else names[:a.show]):
                    out.append('    %s' % nm)
                if a.show > 0 and len(names) > a.show:
                    out.append('    ... %d more' % (len(names) - a.show))
            breaches += n
    return out, breaches


def failing_rows(results):
    out = []
    for r in sorted(results, key=lambda r: (row_key(r), r['case'])):
        if not r['passed']:
            sm = r.get('summary') or {}
            extra = (' (nodes %d/%d, sum %.5g, normal force %.5g, stress %.4g..%.4g, bonds %d)'
                     % (sm['nA'], sm['nB'], sm['sum'], sm['fn'], sm['smin'], sm['smax'], sm['bonds'])) if sm else ''
            out.append('FAIL %s %s %s: %s%s' % (r['build'], r['prog'], r['case'], '; '.join(r['fails']), extra))
    return out


def parse_builds(specs):
    builds = []
    for s in specs:
        name, eq, d = s.partition('=')
        if not eq:
            d = s
            base = os.path.basename(os.path.abspath(d))
            name = os.path.basename(os.path.dirname(os.path.abspath(d))) if base == 'build' else base
        d = os.path.abspath(d)
        if not any(os.access(os.path.join(d, p), os.X_OK) for p in PROGS):
            raise SystemExit('jointsweep: %s holds neither mura nor mura_sp' % d)
        if name in dict(builds):
            raise SystemExit('jointsweep: two builds named %s: name them (NAME=DIR)' % name)
        builds.append((name, d))
    return builds


def main():
    ap = argparse.ArgumentParser(description='Sweep of glued, bonded and unglued joints (README.md).')
    ap.add_argument('builds', nargs='*', metavar='[NAME=]BUILD', help='folders holding mura and/or mura_sp')
    size = ap.add_mutually_exclusive_group()
    size.add_argument('--quick', action='store_true', help='a couple of cases of every row of the table')
    size.add_argument('--suite', action='store_true', help='the small fixed table the test suite runs')
    ap.add_argument('--per-row', type=int, default=2, help='cases per row with --quick (default 2)')
    ap.add_argument('--families', default='', help='only these families or name prefixes (comma list)')
    ap.add_argument('--programs', default='mura,mura_sp', help='programs to run (default mura,mura_sp)')
    ap.add_argument('-j', '--jobs', type=int, default=os.cpu_count() or 1, help='sessions at once')
    ap.add_argument('--work', default=os.path.join(os.environ.get('TMPDIR') or '/tmp', 'mura-jointsweep'),
                    help='where results, kept sessions and run folders go')
    ap.add_argument('--timeout', type=float, default=120.0, help='seconds per session (default 120)')
    ap.add_argument('--show', type=int, default=10, help='sessions listed per row of a comparison (0: all)')
    ap.add_argument('--keep-all', action='store_true', help='keep every session, not only the failing ones')
    ap.add_argument('--list', action='store_true', help='list the selected sessions and stop')
    ap.add_argument('--script', metavar='NAME', help='print the session NAME and stop')
    ap.add_argument('--report', metavar='JSONL', help='print the table of an earlier results file')
    a = ap.parse_args()
    a.programs = [p for p in a.programs.split(',') if p]
    if any(p not in PROGS for p in a.programs) or a.jobs < 1:
        ap.error('programs are mura and mura_sp; -j needs a positive number')

    cases = families.all_cases()
    if a.script:
        c = next((c for c in cases if c['name'] == a.script), None)
        if not c:
            raise SystemExit('jointsweep: no session %s' % a.script)
        sys.stdout.write(c['script'] + 'stop\n')
        return 0
    cases = select(cases, a)
    if a.list:
        for c in cases:
            print(c['name'])
        print('%d sessions a program and build' % len(cases), file=sys.stderr)
        return 0
    if a.report:
        results = [json.loads(l) for l in open(a.report) if l.strip()]
        bnames = sorted(dict.fromkeys(r['build'] for r in results), key=lambda b: min(
            r.get('border', 0) for r in results if r['build'] == b))
        lines, breaches = report(results, bnames, a)
        print('\n'.join(lines))
        return 1 if breaches else 0
    if not a.builds:
        ap.error('name at least one build folder')
    builds = parse_builds(a.builds)
    a.work = os.path.abspath(a.work)
    for sub in ('slots', 'keep'):
        p = os.path.join(a.work, sub)
        if os.path.exists(p):
            shutil.rmtree(p)
        os.makedirs(p)
    t0 = time.time()
    resf = os.path.join(a.work, 'results.jsonl')
    label = 'suite' if a.suite else 'quick' if a.quick else 'full'
    print('joint sweep (%s): %d cases x %s x %d builds (%s) on %d jobs; work in %s'
          % (label, len(cases), '+'.join(a.programs), len(builds), ', '.join('%s=%s' % b for b in builds),
             a.jobs, a.work), file=sys.stderr, flush=True)
    with open(resf, 'w') as f:
        results = run_all(a, builds, cases, f)
    elapsed = time.time() - t0
    bnames = [b for b, _ in builds]
    lines, breaches = report(results, bnames, a)
    fails = failing_rows(results)
    cpu = sum(r['time'] for r in results)
    tail = ['', '%d sessions in %.0f s on %d jobs (%.0f s of session time); results %s; failing sessions '
            'kept in %s' % (len(results), elapsed, a.jobs, cpu, resf, os.path.join(a.work, 'keep'))]
    unpaired = sum(1 for r in results if r.get('unpaired'))
    if unpaired:
        tail.append('%d sessions not compared: their partner (the other program, or the same model stepped '
                    'otherwise) was not run' % unpaired)
    with open(os.path.join(a.work, 'report.txt'), 'w') as f:
        f.write('\n'.join(lines + [''] + fails + tail) + '\n')
    if a.suite:
        print('\n'.join(lines))
        if fails:
            print('\nsessions that break an invariant:')
            print('\n'.join(fails))
    else:
        print('\n'.join(lines))
    print('\n'.join(tail))
    if any(r['status'].startswith('could not run') for r in results):
        return 2
    return 1 if breaches else 0


if __name__ == '__main__':
    sys.exit(main())
