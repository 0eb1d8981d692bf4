"""Reading a session's output and checking the invariants on its last PRINT INT.

Checks (tuples in a case's 'checks'):
  ('listing',)                 the run printed the interface listing, with no error line
  ('sum', ov)                  the lengths of both sides sum to ov within 2 %
  ('bear', nodes)              every node named (side, i, j) has a length
  ('bonded', nodes)            every node named keeps its bond
  ('broken', nodes)            no node named keeps its bond while it touches
  ('weight', f, w)             the sum of normal stress x length over both sides is f
                               (tension positive) within 2 % of the weight w
  ('band', s)                  every node with a length bears a normal stress between -3 s
                               and +0.1 s (s the mean stress of the weight; compression is
                               negative): no spring fights the other side's
  ('allornone', ov, nodes, f, w)  no node has a length, or 'sum', 'bear' and 'weight' hold
Checks on an earlier listing or on what was printed between SOLVEs (k indexes the session's
PRINT INT listings, 0 the first, -1 the last; src names what a displacement print shows:
('grid', 'x' or 'y', [(i, j), ...]) for PRINT XDISP / YDISP, ('beam', 'x' or 'y', [node, ...])
for PRINT STRUCT NODE POSITION; its value is the mean over the nodes, one per print):
  ('sum_at', k, ov), ('bear_at', k, nodes), ('weight_at', k, f, w)   as above, on listing k
  ('shear_at', k, f, w)        the sum of shear stress x length is f (either sign) within 2 % of w
  ('hold', src, u, static)     pushed: from its first print (settled) to its last it moved by
                               at most u, and between its last two by at most u/4; static:
                               the last SOLVE ends with the ratio below its limit
  ('slide', src, u, static)    pushed past its strength: between its last two prints it moved
                               on by u/4 or more (dynamic stepping); static: by u/10 or more,
                               and the last SOLVE ends at its step limit, not in equilibrium
  ('rest', src, d)             the last two prints differ by at most d
  ('travel', src, d)           the last print is at most d
  ('sum_shift', src, lo, hi, wlo, whi)  the lengths sum to the overlap of a block lo..hi moved
                               by the last print, on a base wlo..whi (a flat joint)
  ('open',)                    no node has a length: the joint never closed
  ('converged',)               every SOLVE ended with the ratio below its limit
  ('measure', name, src)       no check: the last print of src is kept as summary[name]
                               for the pairing (jointsweep.py pairs sessions after the runs)
Every check also needs the run to end by itself within its time, with a listing and no
error line (' *** '). A session of mura_sp that prints the interface warning that its
joint is too far from the origin for its reals (' Warning! Interface  N ... too far from
the origin') is held to that alone where its case allows it (case['far']).
"""
import hashlib
import re

ROW = re.compile(r'^\s*(\d+)\s+(\d+)\s+(\S+)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(\S+)\s+(\S+)\s+(\S+)\s*$')
# a beam side's row names its structural node alone; it is kept as (node, 0)
BEAMROW = re.compile(r'^\s*(\d+)\s+(\S+)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(\S+)\s+(\S+)\s+(\S+)\s*$')
NODEROW = re.compile(r'^\s*(\d+)' + r'\s+(\S+)' * 6 + r'\s*$')
MULT = re.compile(r'multiply values below by 10\^\s*(-?\d+)')
FAR = re.compile(r'^ Warning! Interface\s+\d+.*too far from the origin')
STEP = re.compile(r'^\s*Step\s+(\d+)\b')
SUM_TOL = 0.02
WEIGHT_TOL = 0.02


def real(s):
    """A listed real; the listing writes a three-digit exponent without its E (1.705-254)."""
    try:
        return float(s)
    except ValueError:
        m = re.match(r'^([-+]?\d*\.\d+)([-+]\d+)$', s)
        return float(m.group(1) + 'e' + m.group(2)) if m else float('nan')


def lines_of(out):
    # progress lines end in carriage returns: a line is what follows the last one
    return [l.split('\r')[-1] for l in out.split('\n')]


def listing_rows(ls):
    """Rows of one interface listing (the lines after its ' Interface ' line), up to the next
    listing or prompt: {'A': [...], 'B': [...]}, rows (i, j, sn, ss, slip, bond, length); a
    beam side's rows are (node, 0, ...)."""
    res = {'A': [], 'B': []}
    side = None
    for l in ls:
        if 'Side-A' in l:
            side = 'A'
        elif 'Side-B' in l:
            side = 'B'
        elif l.startswith(' Interface ') or l.startswith('mura:'):
            break
        m = ROW.match(l)
        if m and side:
            res[side].append((int(m.group(1)), int(m.group(2)), real(m.group(3)), real(m.group(4)),
                              m.group(5) == 'yes', m.group(6) == 'yes', real(m.group(9))))
            continue
        m = BEAMROW.match(l)
        if m and side:
            res[side].append((int(m.group(1)), 0, real(m.group(2)), real(m.group(3)),
                              m.group(4) == 'yes', m.group(5) == 'yes', real(m.group(8))))
    return res


def last_listing(out):
    """The last interface listing: {'A': [...], 'B': [...]}, rows (i, j, sn, ss, slip, bond,
    length), or None when there is none."""
    ls = lines_of(out)
    start = None
    for k, l in enumerate(ls):
        if l.startswith(' Interface '):
            start = k
    if start is None:
        return None
    return listing_rows(ls[start + 1:])


def segments(out):
    """The session cut at its prompts: [(command, lines it printed), ...]."""
    segs = [('', [])]
    for l in lines_of(out):
        if l.startswith('mura:'):
            segs.append((l[5:].strip().lower(), []))
        else:
            segs[-1][1].append(l)
    return segs


def listings(out):
    """Every PRINT INT's listing (its first interface), in order."""
    res = []
    for cmd, ls in segments(out):
        if cmd.startswith('print int'):
            k = next((k for k, l in enumerate(ls) if l.startswith(' Interface ')), None)
            if k is not None:
                res.append(listing_rows(ls[k + 1:]))
    return res


def grid_tables(ls):
    """The grid-point tables of one PRINT XDISP/YDISP: {'x': {(i, j): v}, 'y': {...}}. A
    table of more columns than a line holds comes in blocks, each with its own I line and
    scale; a row lists its values from the first column on."""
    res = {}
    comp = None
    scale = 1.0
    cols = []
    for l in ls:
        t = l.strip()
        if t.startswith('x displ.') or t.startswith('y displ.'):
            comp = t[0]
            res.setdefault(comp, {})
            m = MULT.search(t)
            scale = 10.0 ** int(m.group(1)) if m else 1.0
            cols = []
        elif comp and (t.startswith('I ') or t == 'I'):
            cols = [int(w) for w in t.split()[1:]]
        elif comp and cols and t and t != 'J':
            w = t.split()
            try:
                j = int(w[0])
                vals = [real(x) * scale for x in w[1:]]
            except ValueError:
                continue
            for i, v in zip(cols, vals):
                res[comp][(i, j)] = v
    return res


def node_table(ls):
    """PRINT STRUCT NODE POSITION: {node: (x, y, xdis, ydis)}."""
    res = {}
    for l in ls:
        m = NODEROW.match(l)
        if m:
            v = [real(m.group(k)) for k in range(2, 8)]
            res[int(m.group(1))] = tuple(v[:4])
    return res


def series(out, src):
    """The values of src, one per print that shows all its nodes: the mean over its nodes."""
    kind, comp, nodes = src
    vals = []
    for cmd, ls in segments(out):
        if kind == 'grid' and cmd.startswith('print') and ('xdisp' in cmd or 'ydisp' in cmd):
            t = grid_tables(ls).get(comp, {})
            if nodes and all(n in t for n in nodes):
                vals.append(sum(t[n] for n in nodes) / len(nodes))
        elif kind == 'beam' and cmd.startswith('print struct node'):
            t = node_table(ls)
            if nodes and all(n in t for n in nodes):
                vals.append(sum(t[n][2 if comp == 'x' else 3] for n in nodes) / len(nodes))
    return vals


def solves(out):
    """How each SOLVE ended: [(ended, last step), ...], ended 'ratio' (below its limit),
    'steps' (at its step limit) or '' (a time limit or no word)."""
    res = []
    for cmd, ls in segments(out):
        if cmd.startswith('solve'):
            end = 'ratio' if any('ratio is now below set limit' in l for l in ls) else \
                'steps' if any('steps has reached set limit' in l for l in ls) else ''
            st = [int(m.group(1)) for m in (STEP.match(l) for l in ls) if m]
            res.append((end, st[-1] if st else 0))
    return res


def far_warning(out):
    return any(FAR.match(l) for l in lines_of(out))


def digest(out):
    """What must not move for an unglued joint: the step counts and everything printed
    from the first PRINT on (carriage returns and the prompt's position aside)."""
    ls = lines_of(out)
    steps = [m.group(1) for m in (STEP.match(l) for l in ls) if m]
    first = next((k for k, l in enumerate(ls) if l.startswith('mura:print')), len(ls))
    text = '\n'.join(l.rstrip() for l in ls[first:] if l.strip() and not l.startswith('mura:stop'))
    return hashlib.sha1((' '.join(steps) + '\n' + text).encode()).hexdigest()[:16], steps[-1:] or ['-']


def summary(lst):
    rows = lst['A'] + lst['B']
    touch = [r for r in rows if r[6] > 0]
    return dict(nA=sum(1 for r in lst['A'] if r[6] > 0), nB=sum(1 for r in lst['B'] if r[6] > 0),
                sum=round(sum(r[6] for r in rows), 6),
                fn=round(sum(r[2] * r[6] for r in rows), 3),
                fs=round(sum(r[3] * r[6] for r in rows), 3),
                smin=min((r[2] for r in touch), default=0.0), smax=max((r[2] for r in touch), default=0.0),
                bonds=sum(1 for r in rows if r[5]))


def node_index(lst):
    return {(side, r[0], r[1]): r for side in ('A', 'B') for r in lst[side]}


def names(nodes):
    return ' '.join('%s(%d,%d)' % n for n in nodes)


def evaluate(case, out, status, prog=None):
    """(passed, failures, summary) of one run of prog: status is 'ok', 'timeout' or 'rc N'."""
    fails = []
    if status != 'ok':
        fails.append(status)
    far = case.get('far')
    if far is not None and far_warning(out):
        if far and prog == 'mura_sp':
            # it says its reals cannot hold the joint there: that is all it owes
            return not fails, fails, {'far': True}
        fails.append('warns that the joint is too far from the origin, where %s holds it' % (prog or 'it'))
    errs = [l.strip() for l in lines_of(out) if '***' in l]
    if errs:
        fails.append('error: ' + errs[0][:100])
    lst = last_listing(out)
    if lst is None or not (lst['A'] or lst['B']):
        fails.append('no interface listing')
        return False, fails, {}
    sm = summary(lst)
    idx = node_index(lst)
    every = None

    def at(k):
        nonlocal every
        if every is None:
            every = listings(out)
        if not every or not -len(every) <= k < len(every):
            return None, None
        return summary(every[k]), node_index(every[k])

    def chk_sum(ov, sm=sm, tag=''):
        if abs(sm['sum'] - ov) > SUM_TOL * ov:
            return [tag + ('lengths sum %.5g of an overlap %.5g (%+.1f %%)' % (sm['sum'], ov, 100 * (sm['sum'] / ov - 1))
                           if ov > 0 else 'lengths sum %.5g where the sides do not overlap' % sm['sum'])]
        return []

    def chk_bear(nodes, idx=idx, tag=''):
        miss = [n for n in nodes if n not in idx or not idx[n][6] > 0]
        return [tag + 'no length at %s' % names(miss)] if miss else []

    def chk_weight(f, w, sm=sm, tag=''):
        if abs(sm['fn'] - f) > WEIGHT_TOL * w:
            return [tag + 'normal force %.4g where the weight asks %.4g' % (sm['fn'], f)]
        return []

    def moves(src, n):
        v = series(out, src)
        if len(v) < n:
            fails.append('%d displacement prints of %s where %d are needed' % (len(v), src[0], n))
            return None
        return v[-n:]

    for c in case['checks']:
        k = c[0]
        if k == 'sum':
            fails += chk_sum(c[1])
        elif k == 'bear':
            fails += chk_bear(c[1])
        elif k == 'bonded':
            lost = [n for n in c[1] if n not in idx or not idx[n][5]]
            if lost:
                fails.append('bond lost at %s' % names(lost))
        elif k == 'broken':
            # a node that never touched keeps the bond it was given, holding nothing
            kept = [n for n in c[1] if n in idx and idx[n][5] and idx[n][6] > 0]
            if kept:
                fails.append('bond kept at %s' % names(kept))
        elif k == 'weight':
            fails += chk_weight(c[1], c[2])
        elif k == 'band':
            s = c[1]
            bad = [r for r in lst['A'] + lst['B'] if r[6] > 0 and not (-3 * s <= r[2] <= 0.1 * s)]
            if bad:
                fails.append('normal stress %.3g..%.3g where the weight gives %.3g' % (sm['smin'], sm['smax'], -s))
        elif k == 'allornone':
            if sm['nA'] + sm['nB']:
                f = chk_sum(c[1]) + chk_bear(c[2]) + chk_weight(c[3], c[4])
                if f:
                    fails += ['partly held: ' + x for x in f]
        elif k in ('sum_at', 'bear_at', 'weight_at', 'shear_at'):
            smk, idxk = at(c[1])
            tag = 'listing %d: ' % c[1]
            if smk is None:
                fails.append(tag + 'not printed')
            elif k == 'sum_at':
                fails += chk_sum(c[2], smk, tag)
            elif k == 'bear_at':
                fails += chk_bear(c[2], idxk, tag)
            elif k == 'weight_at':
                fails += chk_weight(c[2], c[3], smk, tag)
            elif abs(abs(smk['fs']) - abs(c[2])) > WEIGHT_TOL * c[3]:
                fails.append(tag + 'shear force %.4g where the weight asks %.4g' % (smk['fs'], abs(c[2])))
        elif k == 'hold' or k == 'slide':
            # the first print is the settled place, the last two how it ends
            v = series(out, c[1])
            if len(v) < 3:
                fails.append('%d displacement prints of %s where 3 are needed' % (len(v), c[1][0]))
                continue
            u, last = v[-1] - v[0], v[-1] - v[-2]
            sm['push'] = [round(v[-2] - v[0], 7), round(u, 7)]
            ends = [e for e, _ in solves(out)][-1:]
            if k == 'hold':
                if abs(u) > c[2] or abs(last) > c[2] / 4:
                    fails.append('moved %.3g m under the push (%.3g m at its end) where it holds by %.3g m'
                                 % (u, last, c[2]))
                if c[3] and ends != ['ratio']:
                    fails.append('the push is not in equilibrium (SOLVE ended: %s)' % ', '.join(ends or ['-']))
            else:
                # a static SOLVE is no time: sliding, it finds no equilibrium and the block
                # keeps moving; dynamic stepping moves it at its damped sliding speed
                on = c[2] / 10 if c[3] else c[2] / 4
                if not last >= on:
                    fails.append('moved %.3g m at the push\'s end (%.3g m in all) where it slides on by %.3g m'
                                 % (last, u, on))
                if c[3] and ends != ['steps']:
                    fails.append('the push is in equilibrium (SOLVE ended: %s)' % ', '.join(ends or ['-']))
        elif k == 'rest':
            v = moves(c[1], 2)
            if v:
                sm['rest'] = [round(v[0], 7), round(v[1], 7)]
                if abs(v[1] - v[0]) > c[2]:
                    fails.append('still moving: %.4g m, then %.4g m' % (v[0], v[1]))
        elif k == 'travel':
            v = moves(c[1], 1)
            if v and abs(v[0]) > c[2]:
                fails.append('travelled %.4g m where at most %.3g m' % (v[0], c[2]))
        elif k == 'sum_shift':
            v = moves(c[1], 1)
            if v:
                ov = max(0.0, min(c[3] + v[0], c[5]) - max(c[2] + v[0], c[4]))
                fails += chk_sum(ov)
        elif k == 'open':
            if sm['nA'] + sm['nB']:
                fails.append('%d nodes touch (%.4g m) where the sides never meet' % (sm['nA'] + sm['nB'], sm['sum']))
        elif k == 'converged':
            ends = [e for e, _ in solves(out)]
            if not ends or any(e != 'ratio' for e in ends):
                fails.append('SOLVE ended: %s' % ', '.join(e or '?' for e in ends))
            sm['steps'] = solves(out)[-1][1] if ends else 0
        elif k == 'measure':
            v = series(out, c[2])
            sm[c[1]] = v[-1] if v else None
        elif k == 'listing':
            pass
        else:
            raise ValueError('unknown check ' + k)
    return not fails, fails, sm


PAIR_TOL = 0.01


def pair(case, mine, ref):
    """Failures of a session against its partner's (their summaries), after both ran:
      ('sp', keys)                  mura_sp against mura of the same case and build: each
                                    summary[key] within 1 % (PAIR_TOL) of mura's, unless
                                    mura_sp said that the joint is too far from the origin
      ('steps', partner, factor, keys)  against the partner session of the same program (the
                                    same model stepped otherwise): at most factor times its
                                    steps, and the displacement (summary[key] for each key)
                                    within 1 % of the partner's, as a vector"""
    p = case['pair']
    if mine.get('far'):
        return []
    miss = [k for k in (p[1] if p[0] == 'sp' else p[3]) if mine.get(k) is None or ref.get(k) is None]
    if miss:
        return ['nothing to compare with %s (%s)' % ('mura' if p[0] == 'sp' else p[1], ', '.join(miss))]
    fails = []
    if p[0] == 'sp':
        for k in p[1]:
            a, b = mine[k], ref[k]
            if abs(a - b) > PAIR_TOL * abs(b):
                fails.append('%s %.5g where mura gives %.5g (%+.2f %%)' % (k, a, b, 100 * (a / b - 1) if b else 0))
    elif p[0] == 'steps':
        sa, sb = mine.get('steps') or 0, ref.get('steps') or 0
        if not 0 < sa <= p[2] * sb:
            fails.append('%d steps where %s takes %d (at most %.3g times)' % (sa, p[1].split('.')[-1], sb, p[2]))
        d = sum((mine[k] - ref[k]) ** 2 for k in p[3]) ** 0.5
        n = sum(ref[k] ** 2 for k in p[3]) ** 0.5
        if d > PAIR_TOL * n:
            fails.append('displaced %s where %s gives %s' % ('/'.join('%.4g' % mine[k] for k in p[3]),
                                                             p[1].split('.')[-1],
                                                             '/'.join('%.4g' % ref[k] for k in p[3])))
    else:
        raise ValueError('unknown pairing ' + p[0])
    return fails
