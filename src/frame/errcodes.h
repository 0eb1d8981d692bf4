// Error codes of the numerical and command part, named after their messages
// (frame/errmsg_table.cpp, which checks at compile time that each has its message).
// RAISE(err::kBadKeyword); a plain enum, so a code compares with iercod directly.
#pragma once
#include <cstdint>

// name, code
#define MURA_ERROR_CODES(X)      \
  X(kUnreported, 0)              \
  X(kNotRecognized, 1)           \
  X(kBadInteger, 2)              \
  X(kBadNumber, 3)               \
  X(kBadKeyword, 4)              \
  X(kGridFixed, 5)               \
  X(kEndOfFile, 6)               \
  X(kInputRead, 7)               \
  X(kMissingParameter, 8)        \
  X(kMemoryOverflow, 9)          \
  X(kTooManyZones, 10)           \
  X(kNoModelGiven, 11)           \
  X(kNoGrid, 12)                 \
  X(kNoMessage, 13)              \
  X(kParticleOutside, 14)        \
  X(kZeroDensity, 15)            \
  X(kCannotOpen, 16)             \
  X(kFileAccess, 17)             \
  X(kOtherVersion, 18)           \
  X(kScratchIO, 19)              \
  X(kMissingFilename, 20)        \
  X(kBadGeometry, 21)            \
  X(kBadRange, 22)               \
  X(kBadContourInterval, 23)     \
  X(kTableRange, 25)             \
  X(kJointFriction90, 26)        \
  X(kBadAnisoProps, 27)          \
  X(kAnisoModuli, 28)            \
  X(kMemory, 29)                 \
  X(kNotAZone, 31)               \
  X(kSplitBoundary, 32)          \
  X(kZeroSegment, 33)            \
  X(kBadRatio, 34)               \
  X(kMissingBegin, 35)           \
  X(kMissingEnd, 36)             \
  X(kNoStructProps, 37)          \
  X(kZeroLength, 38)             \
  X(kHistoriesReset, 39)         \
  X(kNoHistoryTrace, 40)         \
  X(kHistoryRead, 41)            \
  X(kRezoneGeometry, 42)         \
  X(kBadRadius, 43)              \
  X(kNoNode, 46)                 \
  X(kFixNeedsAxis, 47)           \
  X(kNewNodeCoords, 48)          \
  X(kStartOffBoundary, 51)       \
  X(kEndOffBoundary, 52)         \
  X(kSegmentRatio, 53)           \
  X(kAttachToNode, 54)           \
  X(kTablePointsCoincide, 55)    \
  X(kBadScanline, 57)            \
  X(kWindowEqual, 58)            \
  X(kNoPath, 59)                 \
  X(kNameTooLong, 60)            \
  X(kBadExtensionChar, 61)       \
  X(kBadNameChar, 62)            \
  X(kBadDevice, 63)              \
  X(kExtensionTooLong, 64)       \
  X(kExtensionOnly, 65)          \
  X(kMissingDirOrName, 66)       \
  X(kFileNotFound, 67)           \
  X(kPathNotFound, 68)           \
  X(kTooManyFiles, 69)           \
  X(kAccessDenied, 70)           \
  X(kInvalidHandle, 71)          \
  X(kInvalidAccess, 72)          \
  X(kFileLength, 73)             \
  X(kDiskFull, 74)               \
  X(kNotSameDevice, 75)          \
  X(kConfigAfterGrid, 76)        \
  X(kConfigTwice, 77)            \
  X(kNoFlowConfig, 78)           \
  X(kBadPorosity, 79)            \
  X(kNoColourScale, 80)          \
  X(kTimeStepTooLarge, 81)       \
  X(kTableSort, 83)              \
  X(kNegativeAxisymX, 84)        \
  X(kImplicitTooLarge, 85)       \
  X(kNoThermalConfig, 86)        \
  X(kNoPrinterFile, 88)          \
  X(kPlaneStressConfig, 89)      \
  X(kNotAvailable, 90)           \
  X(kNoTable, 91)                \
  X(kPlaneStressModel, 93)       \
  X(kStructAxisym, 94)           \
  X(kHeadNeedsGravity, 95)       \
  X(kColourOrder, 97)            \
  X(kPorosityAboveOne, 98)       \
  X(kWippNeedsThermal, 99)       \
  X(kAxisymModel, 100)           \
  X(kBadSaturation, 101)         \
  X(kNotForConfig, 102)          \
  X(kMovieMachine, 103)          \
  X(kEscape, 104)                \
  X(kSegmentPoints, 105)         \
  X(kTaloExec, 106)              \
  X(kStructPlotId, 107)          \
  X(kExtraIdRange, 108)          \
  X(kNotFromTalo, 109)           \
  X(kFreeFieldVertical, 110)     \
  X(kMassDamping, 112)           \
  X(kDampingFrequency, 115)      \
  X(kNoDynamicConfig, 117)       \
  X(kHpglFill, 118)              \
  X(kRecursiveCommands, 119)     \
  X(kIebExists, 120)             \
  X(kCircleMatch, 121)           \
  X(kOffCircle, 122)             \
  X(kBadModuli, 123)             \
  X(kIebAxisym, 124)             \
  X(kBadIeb, 125)                \
  X(kBadPlasticProps, 126)       \
  X(kFlowStepNotPositive, 127)   \
  X(kFailKeywords, 128)          \
  X(kNoCreepConfig, 130)         \
  X(kBadWindow, 131)             \
  X(kRemoveNeedsRange, 132)      \
  X(kNodeAssigned, 133)          \
  X(kNodeNotOnBeam, 134)         \
  X(kBeamChain, 135)             \
  X(kUseApply, 136)              \
  X(kUseInterior, 137)           \
  X(kRangeTwoPoints, 138)        \
  X(kFreeFieldSide, 139)         \
  X(kDamping3dNeedsFF, 140)      \
  X(kFreeFieldAxes, 141)         \
  X(kAttachLocalAxes, 142)       \
  X(kSlaveRotation, 143)         \
  X(kNoMasterNode, 144)          \
  X(kSlaveCable, 145)            \
  X(kTableHistoryPoints, 146)    \
  X(kInputHistoryAxis, 147)      \
  X(kApplyOutputHistory, 148)    \
  X(kZeroFluidModulus, 149)      \
  X(kZeroPoreVolume, 150)        \
  X(kBeamsAtNode, 151)           \
  X(kZeroNode, 152)              \
  X(kCreepDynamicSteps, 153)     \
  X(kAxisymPlaneStress, 154)     \
  X(kNotNeighbour, 155)          \
  X(kThermalAndFlow, 156)        \
  X(kNoSupport, 157)             \
  X(kSupportNotCreated, 158)     \
  X(kFreeFieldNeedsDyn, 159)     \
  X(kQuietNeedsDyn, 160)         \
  X(kNoPropertyNumber, 161)      \
  X(kDriveSpace, 162)            \
  X(kBadDrive, 163)              \
  X(kElementInterval, 164)       \
  X(kPlaneStressTension, 165)    \
  X(kNoShell, 166)               \
  X(kSpecificVolume, 167)        \
  X(kCamClayTension, 168)        \
  X(kTangentBulk, 169)           \
  X(kCamClayMeanStress, 170)     \
  X(kCableDirection, 171)        \
  X(kShellMemory, 172)           \
  X(kCamClayEnvelope, 173)       \
  X(kNegativePermeability, 175)  \
  X(kBadQuietSegment, 176)       \
  X(kSlaveToSelf, 177)           \
  X(kMasterSlave, 178)           \
  X(kGraphicsMode, 179)          \
  X(kNotDcx, 180)                \
  X(kRayleighStatic, 181)        \
  X(kFreeFieldNullBase, 182)     \
  X(kBadGenGeometry, 183)        \
  X(kNoElement, 184)             \
  X(kWindowsPrint, 185)          \
  X(kPileZeroPerimeter, 186)     \
  X(kNoMovie, 187)               \
  X(kMissingQuote, 188)          \
  X(kLineTooLong, 189)           \
  X(kCallTooDeep, 190)           \
  X(kNotFinite, 191)             \
  X(kMultistepLimit, 192)        \
  X(kZeroInterface, 193)         \
  X(kFlowStepUnderflow, 194)     \
  X(kThermalStepNotPositive, 195) \
  X(kBadViscosity, 196)          \
  X(kMissingFromTo, 197)         \
  X(kInterfaceExists, 198)       \
  X(kSinglePair, 199)            \
  X(kNoGroup, 200)               \
  X(kTiedAndGrouped, 201)        \
  X(kNoHistory, 202)             \
  X(kOptimizeDouble, 203)        \
  X(kGwAndTwoPhase, 204)         \
  X(kTwoPhaseTension, 205)       \
  X(kTaloCompile, 206)           \
  X(kTpFlowOnly, 207)            \
  X(kZeroModuli, 208)            \
  X(kBadSaltProps, 209)          \
  X(kFreeFieldSet, 210)          \
  X(kFreeFieldColumn, 211)       \
  X(kNoFactorOfSafety, 212)      \
  X(kOneFreeField, 213)          \
  X(kStructZeroDensity, 214)     \
  X(kGppMode, 215)               \
  X(kSolveElasticAgain, 216)     \
  X(kBadGroupName, 217)          \
  X(kTooManyChars, 219)          \
  X(kTooManyParams, 220)         \
  X(kSavedDouble, 221)           \
  X(kSavedSingle, 222)           \
  X(kShotcreteThickness, 223)    \
  X(kAtsAndTwoPhase, 224)        \
  X(kBoltZeroPerimeter, 225)     \
  X(kStripZeroPerimeter, 226)    \
  X(kCableZeroPerimeter, 227)    \
  X(kNotModelVariable, 228)      \
  X(kUseWaterBulk, 229)          \
  X(kFastflowFunsat, 230)        \
  X(kZeroGravityDensity, 231)    \
  X(kBiotOff, 232)               \
  X(kNoAts, 233)                 \
  X(kSearchFilesInUse, 234)

namespace err {

// kUnreported stops the command and prints nothing (a CALL file reads on); kNoMessage has
// no message of its own: the raiser has printed why, the reporter adds the blank line and
// pauses a CALL file. Every other code prints its message.
enum Code : int32_t {
// Turns one X(name, code) entry of the list into one enumerator: X(kBadInteger, 2) becomes
// "kBadInteger = 2,". The number is written out for each name, so the gaps in the list (24, 30, 44
// and 45 among them) do not shift the codes after them, and an entry can be added or removed
// without renumbering its neighbours. The enum accepts two names with the same number, so a new
// entry needs a number that no other entry uses. The comma after the last enumerator is allowed by
// the language.
#define MURA_ERROR_ENUMERATOR(name, code) name = code,
  // Expands the whole list inside the enum, from kUnreported = 0 to kSearchFilesInUse = 234. The
  // helper macro has to be defined before this line, and it is dropped right after it, so that its
  // name does not reach the files that include this header. MURA_ERROR_CODES itself stays defined,
  // because the array below expands it a second time with another helper. The fixed int32_t base
  // gives the enumerators the type of iercod: a code turns into a number by itself, but a number
  // needs a cast to become a Code, which is why errors.h has RAISECODE beside RAISE.
  MURA_ERROR_CODES(MURA_ERROR_ENUMERATOR)
#undef MURA_ERROR_ENUMERATOR
};

// The same list once more, now as values, because the language offers no way to loop over the
// enumerators of an enum. The second helper keeps the name and ignores the number, so an entry
// added to the list reaches the enum and this array together. The compiler counts the elements. A
// position is not a code: the first 24 elements are codes 0 to 23, but element 24 is kTableRange,
// which is code 25, since 24 is not in the list. Search the array by value and do not index it
// with a code. Being constexpr, it can be read by checks made at compile time.
inline constexpr Code kAllCodes[] = {
#define MURA_ERROR_LISTED(name, code) name,
    MURA_ERROR_CODES(MURA_ERROR_LISTED)
#undef MURA_ERROR_LISTED
};

}  // namespace err
