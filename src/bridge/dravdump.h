// Bodies of the model dumps sent to the front end.
#pragma once

// Values of the parameter block in the state dump: reals, then integers with the end word.
inline constexpr int kDumpGpbReals = 1079;
inline constexpr int kDumpGpbInts = 1218;
// Bytes of the state dump body (without its code and end marker), the same in both programs.
inline constexpr int kStateDumpBytes = (kDumpGpbReals + kDumpGpbInts) * 4 + 31 * 4 + 5 * 4 + 4 + 11 * 4 +
                                       163 * 4 + 5 * 4 + 4 * 4 + 6 * 4 + 4 + 32 + 4 + 3 * 80 + 4 + 2 * 80 +
                                       26 * 4 + 2 * 33;

void SendStateDumpBody();
// Grid section 1-5 without its message code and end marker.
void SendGridSectionBody(int section);
