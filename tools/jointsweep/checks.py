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
Every check also needs the run to end by itself within its time, with a listing and no
error line (' *** ').
"""
import hashlib
import re

ROW = re.compile(r'^\s*(\d+)\s+(\d+)\s+(\S+)\s+(\S+)\s+(yes|no)\s+(yes|no)\s+(\S+)\s+(\S+)\s+(\S+)\s*$')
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
    res = {'A': [], 'B': []}
    side = None
    for l in ls[start + 1:]:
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
    return res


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
                smin=min((r[2] for r in touch), default=0.0), smax=max((r[2] for r in touch), default=0.0),
                bonds=sum(1 for r in rows if r[5]))


def node_index(lst):
    return {(side, r[0], r[1]): r for side in ('A', 'B') for r in lst[side]}


def names(nodes):
    return ' '.join('%s(%d,%d)' % n for n in nodes)


def evaluate(case, out, status):
    """(passed, failures, summary) of one run: status is 'ok', 'timeout' or 'rc N'."""
    fails = []
    if status != 'ok':
        fails.append(status)
    errs = [l.strip() for l in lines_of(out) if '***' in l]
    if errs:
        fails.append('error: ' + errs[0][:100])
    lst = last_listing(out)
    if lst is None or not (lst['A'] or lst['B']):
        fails.append('no interface listing')
        return False, fails, {}
    sm = summary(lst)
    idx = node_index(lst)

    def chk_sum(ov):
        if abs(sm['sum'] - ov) > SUM_TOL * ov:
            return ['lengths sum %.5g of an overlap %.5g (%+.1f %%)' % (sm['sum'], ov, 100 * (sm['sum'] / ov - 1))
                    if ov > 0 else 'lengths sum %.5g where the sides do not overlap' % sm['sum']]
        return []

    def chk_bear(nodes):
        miss = [n for n in nodes if n not in idx or not idx[n][6] > 0]
        return ['no length at %s' % names(miss)] if miss else []

    def chk_weight(f, w):
        if abs(sm['fn'] - f) > WEIGHT_TOL * w:
            return ['normal force %.4g where the weight asks %.4g' % (sm['fn'], f)]
        return []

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
        elif k == 'listing':
            pass
        else:
            raise ValueError('unknown check ' + k)
    return not fails, fails, sm
