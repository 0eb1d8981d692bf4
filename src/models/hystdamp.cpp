// Hysteretic damping of one zone.
#include "models/hystdamp.h"

#include <cmath>

#include "frame/stateregistry.h"

namespace {

// Spare nodes of every reversal stack; given back to the heap at the start of every pass.
ReversalPoint* freeNodes = nullptr;

double Norm(const double* v, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

double Dot(const double* a, const double* b, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

// [0, 1]; a value that is not a number compares as above 1.
double Limit01(double f) {
  if (!(f <= 1.0)) return 1.0;
  if (f < 0.0) return 0.0;
  return f;
}

// The order of the fields is the record layout, so a change here needs the same change in
// ReadState.
int WriteState(SaveRecordIo& io, const ReversalState& s) {
  for (double v : s.reversalStrain)
    if (io.WriteDouble(v)) return 1;
  for (double v : s.direction)
    if (io.WriteDouble(v)) return 1;
  for (double v : {s.level, s.pathBase, s.amax})
    if (io.WriteDouble(v)) return 1;
  return io.WriteInt(s.reversals);
}

int ReadState(SaveRecordIo& io, ReversalState& s) {
  for (double& v : s.reversalStrain)
    if (io.ReadDouble(v)) return 1;
  for (double& v : s.direction)
    if (io.ReadDouble(v)) return 1;
  for (double* v : {&s.level, &s.pathBase, &s.amax})
    if (io.ReadDouble(*v)) return 1;
  return io.ReadInt(s.reversals);
}

}  // namespace

void ReversalStack::Push(const ReversalState& s) {
  ReversalPoint* p = freeNodes;
  if (p != nullptr) freeNodes = p->next;
  else p = new ReversalPoint;
  p->s = s;
  p->next = top_;
  top_ = p;
}

bool ReversalStack::Pop(ReversalState& s) {
  if (top_ == nullptr) return false;
  // The state is copied out before Drop puts the node on the free list, where a later Push may
  // overwrite it.
  s = top_->s;
  Drop();
  return true;
}

void ReversalStack::Drop() {
  ReversalPoint* p = top_;
  // Dropping from an empty stack does nothing; Update relies on this when it closes a loop.
  if (p == nullptr) return;
  top_ = p->next;
  p->next = freeNodes;
  freeNodes = p;
}

bool ReversalStack::Top(double& level) const {
  if (top_ == nullptr) return false;
  level = top_->s.level;
  return true;
}

void ReversalStack::Clear() {
  while (top_ != nullptr) {
    ReversalPoint* p = top_;
    top_ = p->next;
    delete p;
  }
}

int32_t ReversalStack::Count() const {
  int32_t n = 0;
  for (const ReversalPoint* p = top_; p != nullptr; p = p->next) ++n;
  return n;
}

void ReversalStack::CopyFrom(const ReversalStack& other) {
  Clear();
  // Appending through a pointer to the last link keeps the order from the top down; pushing the
  // states would reverse it.
  ReversalPoint** tail = &top_;
  for (const ReversalPoint* p = other.top_; p != nullptr; p = p->next) {
    *tail = new ReversalPoint{nullptr, p->s};
    tail = &(*tail)->next;
  }
}

int ReversalStack::Write(SaveRecordIo& io) const {
  if (io.WriteInt(Count())) return 1;
  for (const ReversalPoint* p = top_; p != nullptr; p = p->next)
    if (WriteState(io, p->s)) return 1;
  return 0;
}

int ReversalStack::Read(SaveRecordIo& io) {
  Clear();
  int32_t n = 0;
  if (io.ReadInt(n)) return 1;
  // A negative count, or one above what the reader reports as left, is refused before a node is
  // allocated.
  if (n < 0 || n > io.Left()) return 1;
  ReversalPoint** tail = &top_;
  for (int32_t k = 0; k < n; ++k) {
    *tail = new ReversalPoint;
    // The node is already linked when its state is read, so after a failure the list is still well
    // formed and Clear can free it.
    ReversalPoint* p = *tail;
    tail = &p->next;
    if (ReadState(io, p->s)) return 1;
  }
  return 0;
}

int32_t ReversalStack::FreeNodes() {
  int32_t n = 0;
  for (const ReversalPoint* p = freeNodes; p != nullptr; p = p->next) ++n;
  return n;
}

namespace {
void ReleaseFreeNodes(Real*, int32_t*) {
  while (freeNodes != nullptr) {
    ReversalPoint* p = freeNodes;
    freeNodes = p->next;
    delete p;
  }
}
}  // namespace

StateObject ReversalStack::FreeListState() { return StateObjectOf<freeNodes, &ReleaseFreeNodes>(); }

HystDamping::HystDamping() : log10e(std::log10(std::exp(1.0))) {}

// Only the backbone changes; the strain path, the stacks and the last modfac stay until the next
// update.
void HystDamping::SetModel(int32_t m, double p0, double p1, double p2, double p3) {
  model = m;
  c0 = p0;
  c1 = p1;
  c2 = p2;
  c3 = p3;
}

double HystDamping::Value(int32_t k) const {
  switch (k) {
    case 1: return c0;
    case 2: return c1;
    case 3: return c2;
    case 4: return c3;
    case 5: return modfac;
    case 6: return static_cast<double>(model);
    default: return 0.0;
  }
}

double HystDamping::UpdatePlane(double de11, double de22, double de12) {
  // Only the difference of the normal strains counts, so equal de11 and de22 add nothing; the
  // doubled de12 is the engineering shear strain.
  strain[0] += de11 - de22;
  strain[1] += 2.0 * de12;
  return Update(2);
}

double HystDamping::UpdateAxi(double de11, double de22, double de12, double de33) {
  // With these weights the squared length of the four components is de12 squared plus a sixth of
  // the squared normal differences, the second invariant of the deviatoric strain.
  const double r6 = std::sqrt(6.0);
  strain[0] += de12;
  strain[1] += (de11 - de22) / r6;
  strain[2] += (de22 - de33) / r6;
  strain[3] += (de33 - de11) / r6;
  return Update(4);
}

// Reduces the strain to a coordinate along one path and returns the tangent factor there. The sign
// tells which way the current branch runs, pathBase is the coordinate where it began and amax its
// largest excursion so far. Reversals made on a positive branch lie on stackUp, those on a
// negative one on stackDown.
double HystDamping::Update(int n) {
  double d[4] = {};
  for (int i = 0; i < n; ++i) d[i] = strain[i] - reversalStrain[i];

  // Virgin loading: the direction follows the total strain.
  if (reversals == 0) {
    const double r = Norm(d, n);
    // Without any strain there is no direction to normalise, and dividing by r would give NaN.
    if (r == 0.0) return 1.0;
    for (int i = 0; i < n; ++i) direction[i] = d[i] / r;
  }

  // After a reversal, direction still points along the branch just left, so the projection turns
  // negative on the way back; the absolute value and sign restore the sense of the path.
  excursion = Dot(d, direction, n);
  double x = std::fabs(excursion);
  path = sign * x + pathBase;

  // The comparison is strict, so a zero increment that repeats the largest excursion is no
  // reversal.
  if (x < amax) {
    // The path turned back: remember where, and start a branch the other way.
    const double r = Norm(d, n);
    if (r != 0.0) {
      ReversalState s;
      for (int i = 0; i < 4; ++i) {
        s.reversalStrain[i] = reversalStrain[i];
        s.direction[i] = direction[i];
      }
      // The level is the path at the step that detects the turn, not at the peak: loading to 0.003
      // and then back to 0.002 stores 0.002.
      s.level = path;
      s.pathBase = pathBase;
      s.amax = amax;
      s.reversals = reversals;
      (sign > 0 ? stackUp : stackDown).Push(s);
      reversals += 1;
      for (int i = 0; i < 4; ++i) reversalStrain[i] = strain[i];
      // The flip must follow the push, which picks its stack by the old sign.
      sign = -sign;
      amax = 0;
      pathBase = path;
      for (int i = 0; i < n; ++i) direction[i] = d[i] / r;
    }
  } else {
    amax = x;
    ReversalStack& same = sign > 0 ? stackUp : stackDown;
    ReversalStack& other = sign > 0 ? stackDown : stackUp;
    double level = 0;
    if (same.Top(level) && (sign > 0 ? path >= level : path <= level)) {
      // A small loop closed: back on the branch it left.
      ReversalState s;
      // Example in one component: up to 0.003, back to 0.002 (stored on stackUp), on to 0.001, up
      // to 0.0015 (stored on stackDown), then up to 0.0025. The path passes 0.002, so the first
      // branch returns with pathBase 0 and x becomes 0.0025.
      same.Pop(s);
      for (int i = 0; i < 4; ++i) {
        reversalStrain[i] = s.reversalStrain[i];
        direction[i] = s.direction[i];
      }
      pathBase = s.pathBase;
      amax = s.amax;
      reversals = s.reversals;
      double e[4] = {};
      for (int i = 0; i < n; ++i) e[i] = strain[i] - reversalStrain[i];
      x = std::fabs(Dot(e, direction, n));
      path = sign * x + pathBase;
      // The opposite turning point, 0.0015 in that example, belongs to the closed loop and must
      // not be met again.
      other.Drop();
    }
  }

  modfac = Factor(x);
  return modfac;
}

double HystDamping::Factor(double x) const {
  // The floor keeps the logarithm finite at zero excursion.
  if (x < 1.0e-20) x = 1.0e-20;
  // Amplitude in percent; after a reversal the excursion spans twice the amplitude.
  const double gamma = (reversals == 0 ? 100.0 : 50.0) * x;
  const double l = std::log10(gamma);
  switch (model) {
    case hm::DEFAULT: {
      // With c0 = -3 and c1 = 0.5, l = -1.25 gives s = 0.5, a secant ratio of 0.5 and a tangent
      // ratio of about 0.31.
      double s = (c1 - l) / (c1 - c0);
      if (s > 1.0) s = 1.0;
      else if (s < 0.0) s = 0.0;
      // Secant ratio s^2 (3 - 2s), turned into the tangent ratio.
      return Limit01(s * s * (3.0 - 2.0 * s) - 6.0 * s * (1.0 - s) * log10e / (c1 - c0));
    }
    case hm::SIG3:
    case hm::SIG4: {
      const double e = std::exp(-(l - c2) / c1);
      // The first term is the secant ratio; the second is its slope over l times log10e, which
      // makes the sum the tangent ratio.
      const double f = c0 / (1.0 + e) + c0 * e * log10e / (c1 * (1.0 + e) * (1.0 + e));
      return Limit01(model == hm::SIG4 ? c3 + f : f);
    }
    case hm::HARDIN: {
      // Squaring the hyperbolic secant ratio gives the tangent ratio: at gamma = c0 they are 0.5
      // and 0.25.
      const double r = 1.0 / (1.0 + gamma / c0);
      return r * r;
    }
    default:
      return 1.0;  // no backbone: full modulus
  }
}

// The stacks are copied node by node, so the two objects share no memory. A new field has to be
// added here as well as in Write and Read.
std::unique_ptr<HystDamping> HystDamping::Clone() const {
  auto h = std::make_unique<HystDamping>();
  h->stackUp.CopyFrom(stackUp);
  h->stackDown.CopyFrom(stackDown);
  h->model = model;
  h->reversals = reversals;
  h->sign = sign;
  h->amax = amax;
  h->excursion = excursion;
  h->modfac = modfac;
  h->pathBase = pathBase;
  h->path = path;
  for (int i = 0; i < 4; ++i) {
    h->strain[i] = strain[i];
    h->direction[i] = direction[i];
    h->reversalStrain[i] = reversalStrain[i];
  }
  h->log10e = log10e;
  h->c0 = c0;
  h->c1 = c1;
  h->c2 = c2;
  h->c3 = c3;
  return h;
}

int HystDamping::Write(SaveRecordIo& io) const {
  for (const double* v : {strain, direction, reversalStrain})
    for (int i = 0; i < 4; ++i)
      if (io.WriteDouble(v[i])) return 1;
  for (double v : {amax, excursion, modfac, pathBase, path, c0, c1, c2, c3, log10e})
    if (io.WriteDouble(v)) return 1;
  for (int32_t v : {model, reversals, sign})
    if (io.WriteInt(v)) return 1;
  if (stackUp.Write(io)) return 1;
  return stackDown.Write(io);
}

// Fields are overwritten as they arrive, so a failure leaves the object partly replaced.
int HystDamping::Read(SaveRecordIo& io) {
  for (double* v : {strain, direction, reversalStrain})
    for (int i = 0; i < 4; ++i)
      if (io.ReadDouble(v[i])) return 1;
  for (double* v : {&amax, &excursion, &modfac, &pathBase, &path, &c0, &c1, &c2, &c3, &log10e})
    if (io.ReadDouble(*v)) return 1;
  for (int32_t* v : {&model, &reversals, &sign})
    if (io.ReadInt(*v)) return 1;
  if (stackUp.Read(io)) return 1;
  return stackDown.Read(io);
}
