// Plane geometry: distance and direction.
#pragma once

double DIST2D(double x1, double y1, double x2, double y2);
// Angle of the vector (x, y), -pi (not +pi) on the negative x axis, 0 for the null vector.
double VECANGLE(double y, double x);
