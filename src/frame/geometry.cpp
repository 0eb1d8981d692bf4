// Plane geometry: distance and direction.
#include "frame/geometry.h"

#include <cmath>
#include <numbers>

double DIST2D(double x1, double y1, double x2, double y2) {
  return std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
}

// atan2 gives +pi or -pi by the sign of a zero y, so that case is settled here.
double VECANGLE(double y, double x) {
  if (y != 0.0) return std::atan2(y, x);
  return x >= 0.0 ? 0.0 : -std::numbers::pi;
}
