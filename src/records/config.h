// The configuration record: CONFIG option flags, the grid-record width and the
// word offsets of every field that an option appends to the grid record.
// Part of the global parameter block; every subsystem reads option fields as
// word (offset) of a grid record.
#pragma once
#include <cstdint>

inline constexpr int32_t kGridBaseWords = 45;

struct ConfigRecord {
  // Option flags (1 = given). icfats is also the ats switch of SET ats (the "iats" that
  // the pore-pressure coupling reads).
  int32_t igwflo = 0, itpflo = 0, itherm = 0, idynam = 0, iextra = 0, iaxsym = 0, ipstrs = 0,
          icreep = 0, icppud = 0, icfats = 0, inomat = 0;
  // Calculation switches an option turns on.
  int32_t iflowon = 0, ithermon = 0, idynon = 0, itpon = 0;
  int32_t effpp = 0;        // zone pore pressure enters the effective stresses
  int32_t igrwid = kGridBaseWords;
  int32_t ngwwid = 26;
  int32_t nextra = 0;
  int32_t nblkex = 10;
  int32_t istdamp = 1;      // static damping kind of the grid: 1 local, 2 combined, 3 Rayleigh
  int32_t icfdone = 0;      // a CONFIG command succeeded for this model

  // gwflow fields.
  int32_t ofgpp = 0, offlow = 0, ofgw3 = 0, ofgwmod = 0, ofgwblk = 0, ofgw6 = 0, ofsat = 0,
          ofgw8 = 0, offmod = 0, ofgw10 = 0, ofgwwt = 0, ofgwfs = 0, ofgw16 = 0, ofgwac = 0,
          ofgw18 = 0, ofgwzp = 0, ofgwzm = 0, ofgwdv = 0, ofgw25 = 0, ofgw26 = 0;
  // thermal fields.
  int32_t oftemp = 0, ofth2 = 0, ofdtemp = 0, ofth4 = 0, ofthmod = 0, ofthblk = 0, ofth7 = 0,
          ofth8 = 0;
  // dynamic fields.
  int32_t ofaccx = 0, ofaccy = 0, oftmass[4] = {}, ofquietx = 0, ofquiety = 0, ofdy9 = 0,
          ofdy10 = 0, ofdy11 = 0, ofdsxx = 0, ofdsyy = 0, ofdsxy = 0, ofdszz = 0, ofzmstep = 0,
          ofgmstep = 0, ofrayv1 = 0, ofrayv2 = 0, ofrayk = 0, ofdmpknd = 0, ofdmpcof = 0,
          ofdy23 = 0, ofdy24 = 0, ofdy25 = 0, ofdy26 = 0, ofdy27 = 0, ofavq = 0, ofavl = 0,
          ofhyst = 0;
  // two-phase flow fields (ofgpp, offlow, ofgw3, ofsat, ofgw8, ofgw10, offmod, ofgwwt shared).
  int32_t oftp2 = 0, oftp4 = 0, ofsres = 0, offmod2 = 0, oftp12 = 0, oftp13 = 0, oftp14 = 0,
          oftpor = 0, oftp16 = 0, oftpco = 0, ofvgn = 0, oftp19 = 0, oftp20 = 0, ofvgp = 0,
          oftp22 = 0, oftp36 = 0;
  // extra grid variables.
  int32_t ofextra = 0;
  bool operator==(const ConfigRecord&) const = default;
};
