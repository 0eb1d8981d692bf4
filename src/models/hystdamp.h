// Hysteretic damping of one zone: the shear-strain path with its reversal memory and the
// backbone curves that turn the cyclic amplitude into a tangent shear-modulus factor.
// Every real is a double in both programs.
#pragma once
#include <cstdint>
#include <memory>

#include "models/saverec.h"

struct StateObject;

// Backbone models; 2 ("off") never names a live object.
namespace hm {
inline constexpr int32_t DEFAULT = 1;
inline constexpr int32_t OFF = 2;
inline constexpr int32_t SIG3 = 3;
inline constexpr int32_t SIG4 = 4;
inline constexpr int32_t HARDIN = 5;
}  // namespace hm

// The state saved at a reversal: the values the object had just before it, and the path
// coordinate (level) at which it happened.
struct ReversalState {
  double reversalStrain[4] = {};
  double direction[4] = {};
  double level = 0;
  double pathBase = 0;
  double amax = 0;
  int32_t reversals = 0;
};

struct ReversalPoint {
  ReversalPoint* next = nullptr;
  ReversalState s;
};

// A singly linked stack of reversal points. Popped and dropped nodes go to one free list
// shared by all stacks, from which Push takes first, so that stepping allocates only while
// the free list is empty; the list goes back to the heap at the start of every pass.
class ReversalStack {
 public:
  ReversalStack() = default;
  ReversalStack(const ReversalStack&) = delete;
  ReversalStack& operator=(const ReversalStack&) = delete;
  ~ReversalStack() { Clear(); }

  void Push(const ReversalState& s);
  // Copies the top state out and unlinks its node; false (nothing done) when empty.
  bool Pop(ReversalState& s);
  void Drop();
  // False when empty; else the top state's level.
  bool Top(double& level) const;
  // Frees every node of the stack (to the heap, not the free list).
  void Clear();
  int32_t Count() const;
  // Same states in the same order, in new nodes.
  void CopyFrom(const ReversalStack& other);
  // Node count, then each node from the top down: 11 reals, then its integer.
  int Write(SaveRecordIo& io) const;
  // Reads what Write wrote; the first node read becomes the top. New nodes only.
  int Read(SaveRecordIo& io);
  const ReversalPoint* TopNode() const { return top_; }

  // Nodes waiting on the free list (for tests).
  static int32_t FreeNodes();
  // The free list for the state registry; its reset gives the nodes back to the heap.
  static StateObject FreeListState();

 private:
  ReversalPoint* top_ = nullptr;
};

class HystDamping {
 public:
  HystDamping();
  HystDamping(const HystDamping&) = delete;
  HystDamping& operator=(const HystDamping&) = delete;

  // Modulus factor for a plane strain increment (de12 in tensor form).
  double UpdatePlane(double de11, double de22, double de12);
  // Modulus factor for an axisymmetric increment.
  double UpdateAxi(double de11, double de22, double de12, double de33);
  void SetModel(int32_t m, double p0, double p1, double p2, double p3);
  // 1..4 c0..c3, 5 modfac, 6 model; 0 for any other k.
  double Value(int32_t k) const;
  std::unique_ptr<HystDamping> Clone() const;
  int Write(SaveRecordIo& io) const;
  int Read(SaveRecordIo& io);

  ReversalStack stackUp;
  ReversalStack stackDown;
  int32_t model = hm::DEFAULT;
  int32_t reversals = 0;
  int32_t sign = 1;
  double amax = 0;
  double excursion = 0;
  double modfac = 1.0;
  double pathBase = 0;
  double path = 0;
  double strain[4] = {};
  double direction[4] = {};
  double reversalStrain[4] = {};
  double log10e;
  double c0 = -3.0, c1 = 0.5, c2 = 0, c3 = 0;

 private:
  // Steps 2 to 9 of an update over the first n strain components.
  double Update(int n);
  // Backbone factor for the amplitude X.
  double Factor(double x) const;
};
