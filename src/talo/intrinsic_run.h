// The run-time services behind the intrinsic dispatcher, one family to a file. Values go
// in and out as (type, integer word, real word); types as in talorec.h (tvt).
#pragma once
#include <cstdint>

#include "frame/build.h"

// The run-time modes 2 to 17 of the dispatcher (intrinsic.cpp).
void TINTRUN(Real* A, int32_t* IA, int32_t mode, int32_t& kind, int32_t number, int32_t& ivalue,
             double& rvalue);

// Scalars (iscalar.cpp): read, write, and the variable that holds a scalar (nullptr when
// it has none; type then 0 for mem and clock, else the scalar's type).
void TSCALRD(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv);
void TSCALWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv);
void* TSCALPTR(int32_t n, int32_t& type);
// The same with the width of the variable in bytes (4 for int32_t and float, 8 for double).
void* TSCALCELL(int32_t n, int32_t& type, int& width);
// pi and degrad back to their values (the state registry's run reset).
void ResetTaloConstants();

// Grid variables and extra grid variables (igridvar.cpp).
void TGVARRD(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv);
void TGVARWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv);
void TEXVARRD(Real* A, int32_t* IA, int32_t n, double& rv);
void TEXVARWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv);

// Functions (ifunc.cpp).
void TFUNCEV(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv);

// Zone properties of family 1 mechanical, 2 fluid, 3 thermal; tables (izprop.cpp).
void TZPROPRD(Real* A, int32_t* IA, int family, int32_t n, double& rv);
void TZPROPWR(Real* A, int32_t* IA, int family, int32_t n, int32_t type, int32_t iv, double rv);
void TTABRD(Real* A, int32_t* IA, int32_t n, int32_t& type, int32_t& iv, double& rv);
void TTABWR(Real* A, int32_t* IA, int32_t n, int32_t type, int32_t iv, double rv);

// A value handed in as a real: the integer converted for type 1; false for any other
// type but 2 (a string or an array is not stored in a numeric target).
bool TINREAL(int32_t type, int32_t iv, double rv, double& out);
// A value handed in as an integer: truncated toward zero for a real; false as above.
bool TININT(int32_t type, int32_t iv, double rv, int32_t& out);
