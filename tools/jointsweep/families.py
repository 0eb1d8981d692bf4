"""The sessions of the joint sweep: one function per family, each yielding cases.

A case is a dict:
  name     unique and stable, e.g. 'hang.tbond.1-7u.m1e3.SL' (also its folder name)
  family   the table's family (e.g. 'hang', 'pull-hold')
  coords   'origin' or 'map1e3' / 'map1e4' / 'map1e5' (where the model was typed)
  mode     the stepping: SS, SL, DS, DL (static/dynamic, small/large strain) or A>B,
           stepped by A, then by B
  script   the typed session (lines of at most 80 columns, no STOP)
  checks   what checks.py verifies on the last PRINT INT (see there)
  unglued  True for joints that are neither glued nor bonded: their listing is also
           compared between builds
Geometry used by the checks: A and B are the nodes of each side as (i, j, x), x the
abscissa of the node as typed (the joints are straight lines y = y0 + slope x), lo..hi
the stretch of x both sides cover, ov its length along the joint, margin the distance
from lo and hi within which a node may or may not touch (the contact tolerance).
"""
import itertools
import math

RHO = 2000.0        # density of every block, kg/m3
G = 10.0            # gravity, m/s2
MODES8 = ['SS', 'SL', 'DS', 'DL', 'SS>SL', 'SS>DL', 'SL>DL', 'DL>SL']
TOLINT = 1e-4       # the program's default contact tolerance (a fraction of a segment)

# slopes: (rise per unit run, label); both directions are swept ('u' rising, 'd' falling)
FLAT_ISH = [(1.0, '1-1'), (1 / 3., '1-3'), (1 / 7., '1-7'), (1 / 20., '1-20')]
STEEP = [(2.0, '2-1'), (5.0, '5-1')]
# where a model is typed: (x0, y0, significant digits, coordinates label, tag in names)
COORDS = [(0.0, 0.0, 6, 'origin', 'o6'), (0.0, 0.0, 8, 'origin', 'o8'),
          (1234.5678, 2345.6789, 9, 'map1e3', 'm1e3'),
          (12345.678, 23456.789, 9, 'map1e4', 'm1e4'),
          (123456.78, 234567.89, 10, 'map1e5', 'm1e5')]
ORIGIN8 = COORDS[1]
MAP1E3 = COORDS[2]
MAP1E4 = COORDS[3]


def mode_tag(mode):
    return mode.replace('>', '_')


def first_dynamic(mode):
    return mode.split('>')[0][0] == 'D'


# ---------------------------------------------------------------- typing numbers and lines


def num(v, n):
    """v typed with n significant digits, never in exponent form."""
    s = '%.*g' % (n, v)
    if 'e' in s:
        s = ('%.12f' % v).rstrip('0').rstrip('.')
    if s in ('-0', ''):
        s = '0'
    return s


def gen_lines(corners, n, rng):
    """GEN of a quadrilateral (corners in the order GEN takes them), continued with '&'
    when it does not fit in 80 columns."""
    words = [num(v, n) for p in corners for v in p]
    line = 'gen ' + ' '.join(words) + ' ' + rng
    if len(line) <= 80:
        return [line]
    return ['gen ' + ' '.join(words[:4]) + ' &', ' '.join(words[4:]) + ' ' + rng]


def stepping(stages, static_steps, dynamic=True):
    """Commands of a run in stages [(gravity or None, 'SS'|'SL'|'DS'|'DL'), ...].
    SOLVE dytime is a limit on the dynamic time, so the k-th dynamic stage runs to k s.
    A grid not configured for dynamics (dynamic False) is stepped statically only."""
    out = []
    k = 0
    prev = None
    for grav, m in stages:
        if grav is not None:
            out.append('set grav %g' % grav)
        out.append('set large' if m[1] == 'L' else 'set small')
        if m[0] == 'S':
            out += ['set dyn off'] if dynamic else []
            out += at_rest() if prev == 'D' else []
            out += ['solve step %d' % static_steps]
        else:
            k += 1
            out += ['set dyn on', 'set dy_damp rayleigh 0.5 10 mass', 'solve dytime %g' % k]
        prev = m[0]
    return out


def at_rest(beam_nodes=0):
    """Static stepping after dynamic stepping starts from rest, as a user starts it: a
    velocity left from dynamic stepping (m/s) would be taken for a displacement per step."""
    out = ['ini xvel 0 yvel 0']
    if beam_nodes:
        out.append('struct node range 1 %d initial xvel 0 yvel 0 rvel 0' % beam_nodes)
    return out


def mode_stages(mode, grav=G):
    parts = mode.split('>')
    return [(grav, parts[0])] + [(None, p) for p in parts[1:]]


def staged(mode, gravs):
    """Gravity raised in stages: the first by the mode's first stepping, the rest by its last."""
    parts = mode.split('>')
    return [(g, parts[0] if i == 0 else parts[-1]) for i, g in enumerate(gravs)]


# ---------------------------------------------------------------- geometry


def side_nodes(i0, n, j, x0, x1):
    return [(i0 + k, j, x0 + (x1 - x0) * k / n) for k in range(n + 1)]


def geometry(A, B, slope, lo, hi, tol):
    segA = abs(A[-1][2] - A[0][2]) / (len(A) - 1)
    segB = abs(B[-1][2] - B[0][2]) / (len(B) - 1)
    f = math.sqrt(1 + slope * slope)
    return dict(A=A, B=B, lo=lo, hi=hi, ov=max(hi - lo, 0.0) * f,
                margin=2 * tol * max(segA, segB) * f + 1e-9)


def must_nodes(geo):
    """Nodes of either side that lie inside the overlap by more than the margin."""
    return [('A', i, j) for i, j, x in geo['A'] if geo['lo'] + geo['margin'] < x < geo['hi'] - geo['margin']] + \
           [('B', i, j) for i, j, x in geo['B'] if geo['lo'] + geo['margin'] < x < geo['hi'] - geo['margin']]


def joint_cmds(joint, kn, fric=30, tb=None, sbratio=None):
    out = ['int 1 kn %g ks %g fric %g' % (kn, kn, fric)]
    if joint == 'glue':
        out.append('int 1 glue')
    elif joint == 'tbond':
        out.append('int 1 tbond %g' % tb)
        if sbratio is not None:
            out.append('int 1 sbratio %g' % sbratio)
    elif joint == 'coh':
        out.append('int 1 coh 1e5')
    return out


def hang(s=1 / 7., sg=1, X0=0., Y0=0., N=8, nzb=4, nzc=4, xa=0.3, xb=2.7, Wc=3.0, gap=0.0, tol=None):
    """A block (nzb zones, x xa..xb, 1 m high) hung under a fixed ceiling (nzc zones, x 0..Wc)
    whose underside is y = 1 + sg s x. Side A is the block's top, side B the ceiling's
    underside. Returns the lines up to the joint's properties and the geometry."""
    nx = max(nzb, nzc)
    face = lambda x: 1 + sg * s * x
    L = ['config dynamic', 'set beep off', 'grid %d 3' % nx, 'model elastic', 'model null j 2']
    if nzb < nx:
        L.append('model null i %d %d j 1' % (nzb + 1, nx))
    if nzc < nx:
        L.append('model null i %d %d j 3' % (nzc + 1, nx))
    blk = [(X0 + xa, Y0 + face(xa) - 1), (X0 + xa, Y0 + face(xa)), (X0 + xb, Y0 + face(xb)),
           (X0 + xb, Y0 + face(xb) - 1)]
    cei = [(X0, Y0 + face(0)), (X0, Y0 + face(0) + 1), (X0 + Wc, Y0 + face(Wc) + 1), (X0 + Wc, Y0 + face(Wc))]
    L += gen_lines(blk, N, 'i 1 %d j 1 2' % (nzb + 1))
    L += gen_lines(cei, N, 'i 1 %d j 3 4' % (nzc + 1))
    L += ['prop dens %g bulk 2e8 shear 1e8' % RHO, 'fix x y j 3 4']
    if gap:
        L.append('ini y add %s j 1 2' % num(-gap, 6))
    L.append('int 1 aside from 1 2 to %d 2 bside from 1 3 to %d 3' % (nzb + 1, nzc + 1))
    if tol is not None:
        L.append('set tolint %g' % tol)
    geo = geometry(side_nodes(1, nzb, 2, xa, xb), side_nodes(1, nzc, 3, 0.0, Wc), s,
                   max(xa, 0.0), min(xb, Wc), tol if tol is not None else TOLINT)
    return L, geo


def sit(s=0.0, sg=1, X0=0., Y0=0., N=8, nzb=4, nzc=4, xa=0.3, xb=2.7, W=3.0, H=1.0, rows=1, drop=0.0,
        bulk=2e8):
    """A block (nzb zones by rows, x xa..xb, H high) on a fixed base (nzc zones, x 0..W)
    whose top is y = 1 + sg s x, dropped from `drop` above it. Side A is the base's top,
    side B the block's underside."""
    nx = max(nzb, nzc)
    face = lambda x: 1 + sg * s * x
    L = ['config dynamic', 'set beep off', 'grid %d %d' % (nx, 2 + rows), 'model elastic', 'model null j 2']
    if nzc < nx:
        L.append('model null i %d %d j 1' % (nzc + 1, nx))
    if nzb < nx:
        L.append('model null i %d %d j 3 %d' % (nzb + 1, nx, 2 + rows))
    base = [(X0, Y0 + face(0) - 1), (X0, Y0 + face(0)), (X0 + W, Y0 + face(W)), (X0 + W, Y0 + face(W) - 1)]
    blk = [(X0 + xa, Y0 + face(xa) + drop), (X0 + xa, Y0 + face(xa) + drop + H),
           (X0 + xb, Y0 + face(xb) + drop + H), (X0 + xb, Y0 + face(xb) + drop)]
    L += gen_lines(base, N, 'i 1 %d j 1 2' % (nzc + 1))
    L += gen_lines(blk, N, 'i 1 %d j 3 %d' % (nzb + 1, 3 + rows))
    L += ['prop dens %g bulk %.8g shear 1e8' % (RHO, bulk), 'fix x y j 1 2',
          'int 1 aside from 1 2 to %d 2 bside from 1 3 to %d 3' % (nzc + 1, nzb + 1)]
    geo = geometry(side_nodes(1, nzc, 2, 0.0, W), side_nodes(1, nzb, 3, xa, xb), s,
                   max(xa, 0.0), min(xb, W), TOLINT)
    return L, geo


def cos_t(s):
    return 1 / math.sqrt(1 + s * s)


def case(name, family, coords, mode, lines, checks, unglued=False, **params):
    for l in lines:
        assert len(l) <= 80, (name, l)
    return dict(name=name, family=family, coords=coords, mode=mode, script='\n'.join(lines) + '\n',
                checks=checks, unglued=unglued, params=params, far=None, pair=None)


def slope_dirs(slopes, flat=False):
    out = [(0.0, '0', 1, '')] if flat else []
    for s, lab in slopes:
        for sg in (1, -1):
            out.append((s, lab, sg, 'u' if sg > 0 else 'd'))
    return out


def held_checks(geo, joint, weight_sign, weight):
    """A glued or bonded joint that holds its block: both sides' lengths sum to the overlap,
    every node inside the overlap bears, bonds are intact, the joint carries the weight."""
    must = must_nodes(geo)
    c = [('sum', geo['ov']), ('bear', must), ('weight', weight_sign * weight, weight)]
    if joint == 'tbond':
        c.append(('bonded', must))
    return c


# ---------------------------------------------------------------- families


def fam_hang():
    """Typed sloping joints: a block hung under a ceiling by a glued or bonded joint (or an
    unglued cohesive one, compared between builds), typed with 6-10 digits at the origin
    or at map coordinates."""
    for (s, lab, sg, d), (X0, Y0, N, coords, ctag), joint in itertools.product(
            slope_dirs(FLAT_ISH + STEEP), COORDS, ['glue', 'tbond', 'coh']):
        fam = 'hang-steep' if s > 1.5 else 'hang'
        modes = MODES8 if joint != 'coh' else ['SS', 'SL', 'DL']
        for mode in modes:
            L, geo = hang(s=s, sg=sg, X0=X0, Y0=Y0, N=N)
            # a bond of twice the joint's stress; three times where gravity comes at once
            # in dynamic stepping, whose first swing overshoots the static stress
            sig = RHO * G * 1.0 * cos_t(s) ** 2
            tb = (3 if first_dynamic(mode) else 2) * sig
            L += joint_cmds(joint, 1e8, tb=tb)
            L += stepping(mode_stages(mode), 4000) + ['print int']
            name = 'hang.%s.%s%s.%s.%s' % (joint, lab, d, ctag, mode_tag(mode))
            W = RHO * G * 1.0 * (geo['hi'] - geo['lo'])
            if joint == 'coh':
                L.append('print xdisp ydisp i 1 j 1 2')
                yield case(name, 'hang-unglued', coords, mode, L, [('listing',)], unglued=True)
            else:
                yield case(name, fam, coords, mode, L, held_checks(geo, joint, +1, W * cos_t(s)))


GAP_MESHES = [(4, 4), (1, 8), (8, 1), (4, 12)]
GAPS = [1e-6, 1e-5, 3e-5, 6e-5, 1e-4, 2e-4, 5e-4, 1e-3, 1e-2]
GAP_MODES = ['SS', 'SL', 'DS', 'DL', 'SS>DL', 'SL>DL']


def fam_gap():
    """Gaps opened on purpose (the block moved down by d after it was typed), equal and
    unequal meshes, the default tolerance and tolint 0.01. A glued joint either holds by
    every node of the overlap with the lengths summing to it, or not at all."""
    for (nzb, nzc), (s, lab), gap, tol, joint in itertools.product(
            GAP_MESHES, [(0.0, '0'), (1 / 3., '1-3')], GAPS, [None, 0.01], ['glue', 'coh']):
        if tol is None and gap >= 1e-2:
            continue
        if tol == 0.01 and gap < 1e-4:
            continue
        for mode in GAP_MODES:
            L, geo = hang(s=s, N=12, nzb=nzb, nzc=nzc, gap=gap, tol=tol)
            L += joint_cmds(joint, 1e8)
            L += stepping(mode_stages(mode), 4000) + ['print int']
            name = 'gap.%s.%d-%d.%s.d%g.t%s.%s' % (joint, nzb, nzc, lab, gap, 'def' if tol is None else '%g' % tol,
                                                 mode_tag(mode))
            if joint == 'coh':
                L.append('print xdisp ydisp i 1 j 1 2')
                yield case(name, 'gap-unglued', 'origin', mode, L, [('listing',)], unglued=True)
            else:
                W = RHO * G * 1.0 * (geo['hi'] - geo['lo'])
                yield case(name, 'gap', 'origin', mode, L,
                           [('allornone', geo['ov'], must_nodes(geo), W * cos_t(s), W)])


WIN_MESHES = [(1, 4), (4, 1), (1, 8), (8, 1), (2, 3), (3, 2), (3, 8)]


def fam_ends():
    """Ends in the tolerance window: block ends 1e-5 m to half a zone inside, outside and
    mixed, one coarse zone in, and ends that coincide, flat and 1:3 (ends-win); and the
    ends 5e-5 to 5e-4 m from the other side's ends on seven mesh pairs and four slopes
    both ways (ends-x). Glued, and bonded at twice the joint's stress."""
    Wc = 3.0
    for (nzb, nzc), (s, lab) in itertools.product(WIN_MESHES, [(0.0, '0'), (1 / 3., '1-3')]):
        h = Wc / nzc
        places = [(p, d) for p in ('in', 'out', 'mix') for d in (1e-5, 6e-5, 2e-4, 1e-3, h / 2)]
        places += [('inner', d) for d in (1e-5, 6e-5, 2e-4, 1e-3)] + [('on', 0.0)]
        for place, d in places:
            xa, xb = {'in': (d, Wc - d), 'out': (-d, Wc + d), 'mix': (d, Wc + d),
                      'inner': (h + d, Wc - h - d), 'on': (0.0, Wc)}[place]
            if xb - xa < 0.5:
                continue  # one coarse zone in from both ends of a one-zone side leaves no block
            dl = 'half' if d == h / 2 else '%g' % d
            for joint, modes in (('glue', MODES8), ('tbond', ['SL', 'SS>DL', 'DL'])):
                if joint == 'tbond' and place in ('out', 'mix') and dl == 'half':
                    continue  # a block overhanging by half a zone bends: its bond is not evenly loaded
                for mode in modes:
                    L, geo = hang(s=s, N=12, nzb=nzb, nzc=nzc, xa=xa, xb=xb)
                    tb = (3 if first_dynamic(mode) else 2) * RHO * G * cos_t(s) ** 2
                    L += joint_cmds(joint, 1e8, tb=tb)
                    L += stepping(mode_stages(mode), 4000) + ['print int']
                    W = RHO * G * 1.0 * (xb - xa)
                    name = 'ends-win.%s.%d-%d.%s.%s%s.%s' % (joint, nzb, nzc, lab, place, dl, mode_tag(mode))
                    yield case(name, 'ends-win', 'origin', mode, L, held_checks(geo, joint, +1, W * cos_t(s)))
    for (nzb, nzc), (s, lab, sg, dd), d, place, mode in itertools.product(
            [(3, 2), (2, 3), (4, 2), (2, 4), (3, 4), (4, 3), (4, 4)],
            slope_dirs([(1 / 3., '1-3'), (1 / 2., '1-2'), (1.0, '1-1')], flat=True),
            [5e-5, 1e-4, 1.5e-4, 2e-4, 3e-4, 5e-4], ['out', 'mix', 'in'], ['SS', 'SL', 'DL', 'SL>DL']):
        xa, xb = {'in': (d, Wc - d), 'out': (-d, Wc + d), 'mix': (d, Wc + d)}[place]
        L, geo = hang(s=s, sg=sg, N=12, nzb=nzb, nzc=nzc, xa=xa, xb=xb)
        L += joint_cmds('glue', 1e8)
        L += stepping(mode_stages(mode), 4000) + ['print int']
        W = RHO * G * 1.0 * (xb - xa)
        name = 'ends-x.glue.%d-%d.%s%s.%s%g.%s' % (nzb, nzc, lab, dd, place, d, mode_tag(mode))
        yield case(name, 'ends-x', 'origin', mode, L, held_checks(geo, 'glue', +1, W * cos_t(s)))


PULL_GRAVS = [5, 8, 9.2, 9.6, 9.8]


def fam_pull():
    """Bonded pulls: gravity raised in stages to 0.98 of what the bond carries (every bond
    of the overlap holds), then to 1.02 (every bond of the overlap breaks). Tension: a
    block hung under a ceiling with tbond equal to the joint's normal stress at g = 10,
    its nodes off the ceiling's or on them, or its ends 0.1 mm inside the ceiling's
    (pull-edge). Shear: a block on a slope of 1:1 to 1:20, frictionless, whose shear bond
    (sbratio 1) equals the joint's shear stress at g = 10, its Poisson's ratio 0 so that
    its weight adds no shear of its own under its ends. Soft springs (kn = ks = 3e6)
    spread the load evenly, so every node reaches its strength together."""
    variants = [('off', dict(xa=0.3, xb=2.7, nzb=4)), ('on', dict(xa=0.75, xb=2.25, nzb=2))]
    slopes = slope_dirs([(1.0, '1-1'), (1 / 3., '1-3'), (1 / 7., '1-7'), (1 / 20., '1-20'), (2.0, '2-1')])
    for kind in ('tension', 'edge', 'shear'):
        if kind == 'edge':
            vs = [('edge', dict(xa=1e-4, xb=3 - 1e-4, nzb=4))]
            sl = slope_dirs([(1.0, '1-1'), (1 / 3., '1-3'), (1 / 7., '1-7')], flat=True)
        elif kind == 'shear':
            vs, sl = variants, slopes[:-2]
        else:
            vs, sl = variants, slopes
        for (s, lab, sg, d), (var, kw), (X0, Y0, N, coords, ctag), mode, phase in itertools.product(
                sl, vs, [ORIGIN8, MAP1E3], MODES8, ('hold', 'break')):
            gs = PULL_GRAVS + ([10.2] if phase == 'break' else [])
            c2 = cos_t(s) ** 2
            if kind == 'shear':
                tau = RHO * G * 1.0 * s * c2
                L, geo = sit(s=s, sg=sg, X0=X0, Y0=Y0, N=N, bulk=2e8 / 3, **kw)
                L += joint_cmds('tbond', 3e6, fric=0, tb=tau, sbratio=1)
                sign = -1
            else:
                L, geo = hang(s=s, sg=sg, X0=X0, Y0=Y0, N=N, **kw)
                L += joint_cmds('tbond', 3e6, tb=RHO * G * 1.0 * c2)
                sign = +1
            L += stepping(staged(mode, gs), 4000) + ['print int']
            fam = {'tension': 'pull', 'edge': 'pull-edge', 'shear': 'pull-shear'}[kind] + '-' + phase
            name = '%s.%s.%s%s.%s.%s' % (fam, var, lab, d, ctag, mode_tag(mode))
            must = must_nodes(geo)
            if phase == 'hold':
                W = RHO * gs[-1] * 1.0 * (kw['xb'] - kw['xa'])
                checks = [('sum', geo['ov']), ('bear', must), ('bonded', must),
                          ('weight', sign * W * math.sqrt(c2), W)]
            else:
                checks = [('broken', must)]
            yield case(name, fam, coords, mode, L, checks)


LAND_MESHES = [(4, 4), (4, 5), (2, 8), (3, 2), (4, 3)]
LAND_MODES = ['SL', 'DL', 'SL>DL', 'DL>SL']


def fam_land():
    """Landings: a block dropped 1 cm onto a fixed flat base, from rest or at 1 m/s, on a
    glued, bonded (tbond 1e5) or unglued (friction 30) joint, kn 1e8 to 1e10. It must
    come to rest on its weight: the joint carries the weight, every node of the overlap
    bears, no node in tension and none above twice the mean stress. The landing is
    stepped in large strain (LAND_MODES): in small strain the sides keep the places they
    were typed at, so a gap never closes. It falls at 1 m/s only when the first stepping is
    dynamic: a static step is not a time, and 1 m/s would move the block 1 m a step."""
    for (nzb, nzc), kn, joint, v, mode in itertools.product(
            LAND_MESHES, [1e8, 1e9, 1e10], ['glue', 'tbond', 'fric'], [0, 1], LAND_MODES):
        if v and not first_dynamic(mode):
            continue
        L, geo = sit(nzb=nzb, nzc=nzc, N=8, drop=0.01)
        L += joint_cmds(joint, kn, tb=1e5)
        L.append('set grav %g' % G)
        if v:
            L.append('ini yvel %g j 3 4' % -v)
        L += stepping(mode_stages(mode, None), 6000) + ['print int']
        W = RHO * G * 1.0 * 2.4
        checks = [('sum', geo['ov']), ('bear', must_nodes(geo)), ('weight', -W, W), ('band', W / geo['ov'])]
        name = 'land.%s.%d-%d.kn%g.v%d.%s' % (joint, nzb, nzc, kn, v, mode_tag(mode))
        if joint == 'fric':
            L.append('print xdisp ydisp i 1 j 3 4')
        yield case(name, 'land-unglued' if joint == 'fric' else 'land', 'origin', mode, L, checks,
                   unglued=(joint == 'fric'))


def fam_rest():
    """Blocks resting on sloping and flat bases by a glued or bonded (tbond 1e4) joint,
    kn 1e8 or 1e9, their ends on the base's nodes or 0.1 mm to either side of them: in the
    middle of the base (x 1..2), or at its end (x 0..1.5). Base 0..3 m in 3 or 6 zones,
    block 3 zones long and 2 high. It must rest on its weight with both sides' lengths
    summing to the overlap and every node inside it bearing."""
    blocks = [('mid', 1.0, 2.0, 3), ('end', 0.0, 1.5, 3)]
    for (s, lab, sg, dd), nzc, (bl, xa0, xb0, nzb), e, (joint, kn), (X0, Y0, N, coords, ctag), mode in \
            itertools.product(slope_dirs([(1 / 20., '1-20'), (1 / 7., '1-7'), (1 / 5., '1-5'), (1 / 3., '1-3')],
                                         flat=True),
                              [3, 6], blocks, [-1e-4, 0.0, 1e-4], itertools.product(['glue', 'tbond'], [1e8, 1e9]),
                              [COORDS[0], MAP1E4], MODES8):
        xa, xb = xa0 + e, xb0 + e
        L, geo = sit(s=s, sg=sg, X0=X0, Y0=Y0, N=N, nzb=nzb, nzc=nzc, xa=xa, xb=xb, H=1.0, rows=2)
        L += joint_cmds(joint, kn, tb=1e4)
        L += stepping(mode_stages(mode), 4000) + ['print int']
        W = RHO * G * 1.0 * (xb - xa)
        name = 'rest.%s.%s%s.%d-%d.%s%+g.kn%g.%s.%s' % (joint, lab, dd, nzb, nzc, bl, e, kn, ctag, mode_tag(mode))
        yield case(name, 'rest', coords, mode, L, held_checks(geo, joint, -1, W * cos_t(s)))


def fam_stiff():
    """Stiff frictional contacts in static stepping: an 8 m wide block on another across
    an unglued joint (friction 30), kn 1e9 to 1e11, the upper block in 8 or 5 zones. It
    must rest on its weight with every node of the overlap in contact."""
    for kn, nzu, (X0, Y0, N, coords, ctag), mode in itertools.product(
            [1e9, 3e9, 1e10, 3e10, 1e11], [8, 5], [COORDS[0], MAP1E4], ['SS', 'SL', 'SS>SL']):
        L = ['set beep off', 'grid 8 7', 'model elastic', 'prop dens %g bulk 1e8 shear 5e7' % RHO]
        L += gen_lines([(X0, Y0), (X0, Y0 + 3), (X0 + 8, Y0 + 3), (X0 + 8, Y0)], N, 'j 1 4')
        L += gen_lines([(X0, Y0 + 3), (X0, Y0 + 4), (X0 + 8, Y0 + 4), (X0 + 8, Y0 + 3)], N,
                       'i 1 %d j 5 8' % (nzu + 1))
        L.append('model null j 4')
        if nzu < 8:
            L.append('model null i %d 8 j 5 7' % (nzu + 1))
        L += ['fix x y j 1', 'set grav %g' % G,
              'int 1 as from 1 4 to 9 4 bs from %d 5 to 1 5 kn %g ks %g fric 30' % (nzu + 1, kn, kn)]
        L += stepping(mode_stages(mode, None), 20000, dynamic=False) + ['print int 1', 'print xdisp ydisp i 1 j 5 8']
        geo = geometry(side_nodes(1, 8, 4, 0.0, 8.0), side_nodes(1, nzu, 5, 0.0, 8.0), 0.0, 0.0, 8.0, TOLINT)
        W = RHO * G * 1.0 * 8.0
        checks = [('sum', geo['ov']), ('bear', must_nodes(geo)), ('weight', -W, W), ('band', W / 8.0)]
        name = 'stiff.fric.8-%d.kn%g.%s.%s' % (nzu, kn, ctag, mode_tag(mode))
        yield case(name, 'stiff', coords, mode, L, checks, unglued=True)


def stage(m, steps, t):
    """One stage of stepping m (SS, SL, DS, DL): a static SOLVE of at most `steps` steps, or
    dynamic stepping to the dynamic time t."""
    out = ['set large' if m[1] == 'L' else 'set small']
    if m[0] == 'S':
        return out + ['set dyn off', 'solve step %d' % steps]
    return out + ['set dyn on', 'set dy_damp rayleigh 0.5 10 mass', 'solve dytime %g' % t]


def grav_cmd(gx, gy=G):
    """SET GRAVITY of components (gx, -gy): its magnitude and its angle from -y towards +x."""
    return 'set grav %.6g %.6g' % (math.hypot(gx, gy), math.degrees(math.atan2(gx, gy)))


# ---------------------------------------------------------------- staggered nodes, pushed

STAG_K, STAG_G = 1e8, 5e7   # base and blocks: 1 m zones, (K + 4G/3)/dz = 1.7e8 Pa/m
STAG_B, STAG_HB = 8.0, 3.0  # the base, 8 m wide and 3 m high, fixed at its foot, its sides held in x
STAG_COH, STAG_FRIC = 1e4, 30.0
BEAM_RHOA = 1125.0          # the footing's load as its own weight: 11.25 kN/m
# where the pushed side's nodes fall: (kind, x from, x to, zones or segments)
STAG_GEOS = [('half', 'block', 2.5, 6.5, 4),     # 4 zones offset half a base zone
             ('5-4', 'block', 2.0, 6.0, 5),      # 5 zones of 0.8 m on 4 of 1 m
             ('on', 'block', 2.0, 6.0, 4),       # nodes on the base's: the control
             ('beam5-8', 'beam', 0.0, 8.0, 5),   # a footing of 5 segments on 8 zones
             ('beam8h', 'beam', -0.5, 8.5, 8)]   # 8 segments of 1.125 m, nodes between
STAG_KN = [1e8, 1e9, 1e10, 3e10]
STAG_PUSH = [0.6, 0.9, 1.1]
STAG_STEPS = 10000          # a static settle, and each half of a static push
PUSH_RAMP = 20              # steps of a dynamic push's tilt


def stagger_model(kind, xa, xb, n):
    """The base with a block (1 m high, n zones, 3 rows) or a footing beam (n segments,
    EI 2e7, its load its weight) on it from x = xa to xb. Side A is the base's top (block)
    or the beam, side B the block's underside (block) or the base's top (beam)."""
    L = ['config dynamic', 'set beep off']
    if kind == 'block':
        L += ['grid 8 7', 'model elastic', 'prop dens %g bulk %g shear %g' % (RHO, STAG_K, STAG_G)]
        L += gen_lines([(0, 0), (0, 3), (8, 3), (8, 0)], 8, 'j 1 4')
        L += gen_lines([(xa, 3), (xa, 4), (xb, 4), (xb, 3)], 8, 'i 1 %d j 5 8' % (n + 1))
        L += ['model null j 4'] + (['model null i %d 8 j 5 7' % (n + 1)] if n < 8 else [])
        L += ['fix x y j 1', 'fix x i 1 j 1 4', 'fix x i 9 j 1 4',
              'int 1 as from 1 4 to 9 4 bs from %d 5 to 1 5' % (n + 1)]
        A, B = side_nodes(1, 8, 4, 0.0, 8.0), side_nodes(1, n, 5, xa, xb)
        mass = RHO * (xb - xa) * 1.0
        src = ('grid', 'x', [(i, 5) for i in range(1, n + 2)])
    else:
        L += ['grid 8 3', 'model elastic', 'prop dens %g bulk %g shear %g' % (RHO, STAG_K, STAG_G)]
        L += gen_lines([(0, 0), (0, 3), (8, 3), (8, 0)], 8, '')
        L[-1] = L[-1].rstrip()
        L += ['fix x y j 1', 'fix x i 1', 'fix x i 9',
              'struct beam begin %s 3 end %s 3 seg %d prop 1' % (num(xa, 8), num(xb, 8), n),
              'struct prop 1 e 2e10 i 1e-3 area 0.1 dens %g' % (BEAM_RHOA / 0.1),
              'int 1 as from node %d to node 1 bs from 1 4 to 9 4' % (n + 1)]
        A = [(k + 1, 0, xa + (xb - xa) * k / n) for k in range(n + 1)]
        B = side_nodes(1, 8, 4, 0.0, 8.0)
        mass = BEAM_RHOA * (xb - xa)
        src = ('beam', 'x', list(range(1, n + 2)))
    geo = geometry(A, B, 0.0, max(xa, 0.0), min(xb, 8.0), TOLINT)
    return L, geo, mass, src


def fam_stagger():
    """Blocks and footing beams whose nodes fall between the base's (offset half a zone, 5
    zones on 4, a beam of 5 segments on 8 zones, one of 8 segments past both ends), and the
    block with its nodes on the base's; kn 1e8 to 3e10 (0.6 to 180 times (K + 4G/3)/dz);
    a cohesive joint (friction 0, cohesion 1e4) or a frictional one (friction 30). Settled
    under gravity by the stepping's first part, then pushed sideways by its last part at
    0.6, 0.9 or 1.1 of what the overlap holds (c x overlap, or tan(phi) x the weight), by
    tilting gravity. It holds below its strength (lengths summing to the overlap before and
    after the push, moving no more than its elastic bound) and slides on above it."""
    for (gname, kind, xa, xb, n), kn, joint, r, mode in itertools.product(
            STAG_GEOS, STAG_KN, ['coh', 'fric'], STAG_PUSH, MODES8):
        L, geo, mass, src = stagger_model(kind, xa, xb, n)
        L.append('int 1 kn %g ks %g ' % (kn, kn) + ('fric 0 coh %g' % STAG_COH if joint == 'coh'
                                                     else 'fric %g' % STAG_FRIC))
        W = mass * G
        ov = geo['ov']
        H = r * (STAG_COH * ov if joint == 'coh' else math.tan(math.radians(STAG_FRIC)) * W)
        gx = H / mass
        # elastic bound: the joint's shear springs, the base sheared by the push and by its
        # own tilted weight as if its sides were free (held in x, it shears less), the block
        # by its own; four times for margin
        u = H / (ov * kn) + (H / STAG_B + RHO * gx * STAG_HB / 2) * STAG_HB / STAG_G
        if kind == 'block':
            u += RHO * gx * 1.0 / (2 * STAG_G)
        ub = 4 * u
        parts = mode.split('>')
        first, last = parts[0], parts[-1]
        disp = 'print xdisp i 1 %d j 5' % (n + 1) if kind == 'block' else 'print struct node position'
        t = 1 if first[0] == 'D' else 0
        L += ['set grav %g' % G] + stage(first, STAG_STEPS, t) + ['print int 1', disp]
        if last[0] == 'S':
            if first[0] == 'D':
                L += at_rest(n + 1 if kind == 'beam' else 0)
            L.append(grav_cmd(gx))
            L += stage(last, STAG_STEPS, 0) + [disp] + stage(last, STAG_STEPS, 0) + [disp]
        else:
            # given at once, the push would set the base swaying under the block and slip it
            # by its inertia: it is tilted in 20 steps over a second, then held for one (the
            # last half second tells whether it has stopped)
            L += stage(last, 0, t)[:-1]
            for k in range(1, PUSH_RAMP + 1):
                L += [grav_cmd(gx * k / PUSH_RAMP), 'solve dytime %g' % (t + k / PUSH_RAMP)]
            L += [disp, 'solve dytime %g' % (t + 1.5), disp, 'solve dytime %g' % (t + 2), disp]
        L.append('print int 1')
        hold = r < 1
        must = must_nodes(geo)
        # in large strain a stiff contact may leave one side's nodes open within the
        # tolerance, their stretches carried by the other side's: the sum holds, not bear
        checks = [('sum_at', 0, ov), ('weight_at', 0, -W, W)]
        if 'L' not in mode:
            checks.insert(1, ('bear_at', 0, must))
        if hold:
            checks += [('sum_at', -1, ov), ('weight_at', -1, -W, W), ('hold', src, ub, last[0] == 'S')]
        else:
            checks += [('slide', src, ub, last[0] == 'S')]
        fam = 'stagger-hold' if hold else 'stagger-slide'
        name = '%s.%s.%s.kn%g.r%g.%s' % (fam, joint, gname, kn, r, mode_tag(mode))
        yield case(name, fam, 'origin', mode, L, checks, unglued=False, kind=kind, kn=kn, joint=joint, push=r,
                   bound=round(ub, 6))


# ---------------------------------------------------------------- site coordinates

# where a site model is typed: (x0, y0, coordinates label, tag); 'far' where mura_sp may
# say instead that its reals cannot hold a joint there
SITE_COORDS = [(0.0, 0.0, 'origin', 'o'), (0.0, 300.0, 'y300', 'y300'),
               (1234.5678, 2345.6789, 'map1e3', 'm1e3'), (12345.678, 23456.789, 'map1e4', 'm1e4'),
               (123456.78, 234567.89, 'map1e5', 'm1e5'), (1234567.8, 2345678.9, 'map1e6', 'm1e6'),
               (1234567.8, 0.0, 'x1e6', 'x1e6'), (12345678.9, 23456789.1, 'map1e7', 'm1e7'),
               (12345678.9, 0.0, 'x1e7', 'x1e7')]
SITE_NEAR = ('origin', 'y300')   # mura_sp holds these: no warning there
SITE_MODES = ['SS', 'SL', 'DL']


def wrap(words):
    """A command's words in lines of at most 80 columns, continued with '&'."""
    lines, cur = [], ''
    for w in words:
        if cur and len(cur) + 1 + len(w) + 2 > 80:
            lines.append(cur + ' &')
            cur = w
        else:
            cur = cur + ' ' + w if cur else w
    return lines + [cur]


def site_model(kind, X0, Y0):
    """Typed at (X0, Y0): a footing beam of 8 segments (EI 2e6) on a grid of 8 x 4 zones of
    1 m, loaded by 10 kN at each node on a weightless grid ('foot'), or by its own weight,
    10 kN/m, on a grid with its weight ('beam'); or a block 3 m wide in 3 zones on a base
    4 m wide in 8 zones of 0.5 m ('block'). Side A is the beam or the base, side B the
    grid or the block. Returns the lines, the geometry, the load, the settlement's source
    and whether gravity acts."""
    p = lambda x, y: [num(X0 + x, 12), num(Y0 + y, 12)]
    L = ['config dynamic', 'set beep off']
    if kind in ('foot', 'beam'):
        L += ['grid 8 4', 'model elastic', 'prop dens %g bulk 1e8 shear 5e7' % RHO]
        L += wrap(['gen'] + p(0, 0) + p(0, 4) + p(8, 4) + p(8, 0))
        L += ['fix x y j 1', 'fix x i 1', 'fix x i 9']
        L += wrap(['struct', 'beam', 'begin'] + p(0, 4) + ['end'] + p(8, 4) + ['seg', '8', 'prop', '1'])
        if kind == 'foot':
            L += ['struct prop 1 e 2e10 i 1e-4 area 0.01 dens 2500']
        else:
            L += ['struct prop 1 e 2e10 i 1e-4 area 0.1 dens 10000']
        L += ['int 1 as from node 9 to node 1 bs from 1 5 to 9 5']
        A = [(k + 1, 0, float(k)) for k in range(9)]
        B = side_nodes(1, 8, 5, 0.0, 8.0)
        lo, hi, W = 0.0, 8.0, 1e4 * (9 if kind == 'foot' else 8)
        settle = ('beam', 'y', [5])
    else:
        L += ['grid 8 5', 'model elastic', 'model null j 3', 'model null i 4 8 j 4 5']
        L += wrap(['gen'] + p(0, 0) + p(0, 1) + p(4, 1) + p(4, 0) + ['i', '1', '9', 'j', '1', '3'])
        L += wrap(['gen'] + p(0.5, 1) + p(0.5, 2) + p(3.5, 2) + p(3.5, 1) + ['i', '1', '4', 'j', '4', '6'])
        L += ['prop dens %g bulk 2e8 shear 1e8' % RHO, 'fix x y j 1',
              'int 1 aside from 1 3 to 9 3 bside from 1 4 to 4 4']
        A = side_nodes(1, 8, 3, 0.0, 4.0)
        B = side_nodes(1, 3, 4, 0.5, 3.5)
        lo, hi, W = 0.5, 3.5, RHO * G * 3.0
        settle = ('grid', 'y', [(i, 6) for i in range(1, 5)])
    return L, geometry(A, B, 0.0, lo, hi, TOLINT), W, settle, kind != 'foot'


def fam_site():
    """Footing beams (loaded at their nodes on a weightless grid, or by their weight) and
    blocks typed at elevations and map coordinates from 300 m to 1e7 m (both axes large,
    or only x), on a frictional, glued or bonded (tbond 1e6) joint, kn 1e8 or 1e9, settled
    in SS, SL and DL (the nodal footing in SS and SL). In each program the lengths sum
    to the overlap, every node inside it bears and the joint carries the weight; and
    mura_sp's lengths, normal force and settlement (the beam's middle node, the block's
    top) lie within 1 % of mura's, unless mura_sp says that the joint is too far from the
    origin for its reals (never at the origin or at 300 m)."""
    for kind, (X0, Y0, coords, ctag), joint, kn, mode in itertools.product(
            ['foot', 'beam', 'block'], SITE_COORDS, ['fric', 'glue', 'tbond'], [1e8, 1e9], SITE_MODES):
        if kind == 'foot' and mode[0] == 'D':
            continue  # 25 kg/m under 10 kN a node: it rings for seconds in dynamic stepping
        L, geo, W, settle, grav = site_model(kind, X0, Y0)
        L += joint_cmds(joint, kn, tb=1e6)
        L.append('set grav %g' % G if grav else 'struct node range 1 9 load 0 -10000')
        L += ['set large' if mode[1] == 'L' else 'set small']
        if mode[0] == 'S':
            # loaded through the beam alone, the ratio reads 0 at the first steps: a few
            # steps first, so that SOLVE sees the load
            L += ['set dyn off'] + ([] if grav else ['step 5']) + ['solve sratio 1e-5 step 40000']
        else:
            L += ['set dyn on', 'set dy_damp rayleigh 0.5 10 mass', 'solve dytime 3']
        L += ['print int 1', 'print ydisp i 1 4 j 6' if kind == 'block' else 'print struct node position']
        must = must_nodes(geo)
        checks = [('sum', geo['ov']), ('bear', must), ('weight', -W, W), ('measure', 'settle', settle)]
        if joint == 'tbond':
            checks.append(('bonded', must))
        name = 'site.%s.%s.%s.kn%g.%s' % (kind, joint, ctag, kn, mode_tag(mode))
        c = case(name, 'site', coords, mode, L, checks, kind=kind, joint=joint, kn=kn)
        c['far'] = coords not in SITE_NEAR
        c['pair'] = ('sp', ['sum', 'fn', 'settle'])
        yield c


# ---------------------------------------------------------------- blocks at rest on slopes

SLOPE_FRIC = 30.0
SLOPE_ANGLES = [25, 26, 27, 28, 29]        # 1 to 5 degrees below the friction angle
SLOPE_DAMP = [('mass', 'rayleigh 0.5 10 mass'), ('both', 'rayleigh 0.05 100')]
SLOPE_V = 0.5                              # launch speed, m/s
SLOPE_START = 0.02                         # slip allowed while gravity, given at once, rings
# Launched, or given gravity at once, a block within 2 degrees of its friction angle is
# carried on by the chatter of its stiff contact (the README says so): such starts are
# swept up to this slope
SLOPE_CHATTER = 27


def fam_slope():
    """A block 3 m x 1 m (6 x 2 zones) on a fixed base (6 m, 12 zones) across a frictional
    joint (friction 30, kn 1e9 or 1e10), gravity tilted by 25 to 29 degrees, so that the
    joint is a slope 1 to 5 degrees below its friction angle, started as the README says a
    dynamic run on a slope is started: settled statically first (in the stepping's strain),
    then stepped dynamically at rest, or launched down or up the slope at 0.5 m/s, with mass
    damping (50 % at 10 Hz) or both Rayleigh terms (5 % at 100 Hz); or with gravity given at
    once under both terms. Dynamic large strain (DS the control). It must come to rest: it
    moves less than 1 mm between 4 and 6 s, no farther in all than a rigid block would slide
    (v^2 / 2a, a = g (cos t tan phi -/+ sin t)) plus a start, its lengths sum to the overlap
    where it stopped, and the joint carries the weight, normal and along the slope. Launched,
    or given gravity at once, only on slopes 3 degrees or more below the friction angle:
    nearer it, or given gravity at once under one Rayleigh term alone, a stiff contact
    chatters, fed by gravity, and the block creeps on (the model's own; the README says how
    to start such a run)."""
    mu = math.tan(math.radians(SLOPE_FRIC))
    starts = [(d, s) for d in SLOPE_DAMP for s in ['v0', 'down', 'up']] + [(SLOPE_DAMP[1], 'once')]
    for th, ((dname, damp), launch), kn, mode in itertools.product(
            SLOPE_ANGLES, starts, [1e9, 1e10], ['DL', 'DS']):
        if launch != 'v0' and th > SLOPE_CHATTER:
            continue
        c, sn = math.cos(math.radians(th)), math.sin(math.radians(th))
        L = ['config dynamic', 'set beep off', 'grid 12 5', 'model elastic', 'model null j 3',
             'model null i 7 12 j 4 5', 'gen 0 0 0 1 6 1 6 0 i 1 13 j 1 3',
             'gen 1.5 1 1.5 2 4.5 2 4.5 1 i 1 7 j 4 6', 'prop dens %g bulk 2e8 shear 1e8' % RHO,
             'fix x y j 1', 'int 1 aside from 1 3 to 13 3 bside from 1 4 to 7 4',
             'int 1 kn %g ks %g fric %g' % (kn, kn, SLOPE_FRIC), 'set grav %g %g' % (G, -th)]
        L.append('set large' if mode == 'DL' else 'set small')
        if launch != 'once':
            L += ['set dyn off', 'solve', 'ini xvel 0 yvel 0 xdisp 0 ydisp 0']
        # gravity pulls down the slope towards -x
        d = 0.0
        if launch in ('down', 'up'):
            v = -SLOPE_V if launch == 'down' else SLOPE_V
            L.append('ini xvel %g i 1 7 j 4 6' % v)
            dec = G * (c * mu - sn) if launch == 'down' else G * (c * mu + sn)
            d = SLOPE_V ** 2 / (2 * dec)
        L += ['set dyn on', 'set dy_damp ' + damp]
        disp = 'print xdisp i 1 7 j 4'
        for t in (2, 4, 6):
            L += ['solve dytime %d' % t, disp]
        L.append('print int 1')
        W = RHO * G * 3.0
        src = ('grid', 'x', [(i, 4) for i in range(1, 8)])
        checks = [('rest', src, 1e-3), ('travel', src, 1.5 * d + SLOPE_START),
                  ('sum_shift', src, 1.5, 4.5, 0.0, 6.0), ('weight', -W * c, W), ('shear_at', -1, W * sn, W)]
        name = 'slope-rest.%d.%s.%s.kn%g.%s' % (th, dname, launch, kn, mode)
        yield case(name, 'slope-rest', 'origin', mode, L, checks, unglued=False, slope=th, damping=dname,
                   launch=launch, kn=kn)


# ---------------------------------------------------------------- joints that never close

# A node that comes within the tolerance of the wall (the column bulges to 4e-5 m of it)
# takes part of a full contact's stiffness into its mass, which costs steps at kn 1e11.
NOCLOSE_FACTOR = 3.0


def fam_noclose():
    """A soil column 2 m wide, 6 m high (4 x 12 zones, or 2 x 6) stands a gap of 2 mm or
    1 cm from a fixed wall (it bulges 1.0001 mm towards it: 1 mm away it touches) across a frictional joint (friction 20, kn 1e8 to 1e11) that
    never closes; it settles under gravity to ratio 1e-3, then 1e-5, in SS and in SL. The
    joint stays open, both SOLVEs end below their ratio, and the SL session takes at most
    NOCLOSE_FACTOR times the steps of the SS session of the same model, with the column's
    top corner displaced the same within 1 %: a joint that never bears costs little."""
    for (mesh, nx, ny), gap, kn in itertools.product(
            [('4x12', 4, 12), ('2x6', 2, 6)], [2e-3, 1e-2], [1e8, 1e9, 1e10, 1e11]):
        for mode in ['SS', 'SL']:
            w = nx + 1   # the wall's first column of grid points
            L = ['config dynamic', 'set beep off', 'grid %d %d' % (nx + 2, ny), 'model elastic',
                 'model null i %d' % (nx + 1),
                 'gen 0 0 0 6 2 6 2 0 i 1 %d j 1 %d' % (nx + 1, ny + 1),
                 'gen %s 0 %s 6 %s 6 %s 0 i %d %d j 1 %d' % (num(2 + gap, 8), num(2 + gap, 8), num(2.5 + gap, 8),
                                                            num(2.5 + gap, 8), w + 1, w + 2, ny + 1),
                 'prop dens %g bulk 1e8 shear 3e7' % RHO, 'fix x y j 1', 'fix x y i %d %d' % (w + 1, w + 2),
                 'fix x i 1', 'int 1 aside from %d 1 to %d %d bside from %d 1 to %d %d' % (w, w, ny + 1, w + 1,
                                                                                         w + 1, ny + 1),
                 'int 1 kn %g ks %g fric 20' % (kn, kn), 'set grav %g' % G,
                 'set small' if mode == 'SS' else 'set large', 'set dyn off',
                 'solve sratio 1e-3 step 100000', 'solve sratio 1e-5 step 100000',
                 'print xdisp ydisp i %d j %d' % (w, ny + 1), 'print int 1']
            top = (w, ny + 1)
            checks = [('open',), ('converged',), ('measure', 'ux', ('grid', 'x', [top])),
                      ('measure', 'uy', ('grid', 'y', [top]))]
            base = 'noclose.%s.gap%g.kn%g' % (mesh, gap, kn)
            c = case('%s.%s' % (base, mode), 'noclose', 'origin', mode, L, checks, kn=kn, gap=gap)
            if mode == 'SL':
                c['pair'] = ('steps', base + '.SS', NOCLOSE_FACTOR, ['ux', 'uy'])
            yield c


FAMILIES = [('hang', fam_hang), ('gap', fam_gap), ('ends', fam_ends), ('pull', fam_pull),
            ('land', fam_land), ('rest', fam_rest), ('stiff', fam_stiff), ('stagger', fam_stagger),
             ('site', fam_site), ('slope', fam_slope), ('noclose', fam_noclose)]


def all_cases():
    out = []
    for _, f in FAMILIES:
        out += list(f())
    names = [c['name'] for c in out]
    assert len(names) == len(set(names)), 'case names repeat'
    return out
