// Messages between the program and the front end: console lines, notices, the wait for a
// command line and the poll during long work.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bridge/bridge.h"
#include "bridge/drav.h"
#include "bridge/dravdump.h"
#include "frame/program.h"
#include "platform/terminal.h"

namespace {

// Line kinds of message 2.
constexpr int kLineSaved = 6, kLineRestored = 7;
constexpr int kInputCols = 80;

// The error_code overload keeps a missing folder from throwing; the process then stays in the
// directory it had.
void SetWorkingDirectory(const char* dir) {
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
}

}  // namespace

int IsDravAttached() { return drav.attached; }

void SendStateDump() {
  // Kinds 0 and 2 get no dump, so for them WaitForDravInput sends just its request code.
  if (drav.kind != 1) return;
  SendBridgeCode(5);
  SendStateDumpBody();
  SendBridgeInt(kBridgeEndMarker);
}

// One grid section as messages (bodies by the model dumps).
static void SendGridSection(int section) {
  SendBridgeCode(7);
  SendBridgeCode(section);
  SendGridSectionBody(section);
  SendBridgeInt(kBridgeEndMarker);
}

// Returns 1 when the line was sent, 0 when detached or while a quit is pending. An empty line
// gives SendBridgeString the limit 0, which there means up to a zero byte, and still goes out as
// length 0.
int EchoConsoleLine(const std::string& line, int kind) {
  if (!drav.attached || drav.quitreq) return 0;
  SendBridgeCode(2);
  SendBridgeCode(kind);
  SendBridgeString(line, static_cast<int>(std::min<size_t>(line.size(), 132)));
  return 1;
}

void SendSaveRestoreNotice(int kind, const std::string& text1, const std::string& text2) {
  if (!drav.attached) return;
  SendBridgeCode(2);
  SendBridgeCode(kind == 1 ? kLineSaved : kLineRestored);
  SendBridgeString(text1, static_cast<int>(std::min<size_t>(text1.size(), 80)));
  SendBridgeString(text2, static_cast<int>(std::min<size_t>(text2.size(), 80)));
}

void SendCyclingState(int state) {
  if (!drav.attached) return;
  SendBridgeCode(9);
  SendBridgeCode(state);
}

void SendCyclingDone() {
  if (drav.attached) SendBridgeCode(10);
}

int QueryDrav() {
  if (!drav.attached) return 0;
  // A pending quit is answered here, without asking the front end.
  if (drav.quitreq) return 1;
  SendBridgeCode(3);
  return ReceiveBridgeByte();
}

// Returns 1 just for code 1, which keeps the inner loop of WaitForDravInput reading; after other
// messages it returns 0, and the outer loop tests cmdready again.
int ReadDravMessage(int wait) {
  if (!drav.attached) return 0;
  if (wait == 0 && PollBridge() <= 0) return 0;
  const int code = ReceiveBridgeByte();
  switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: {
      const int sub = ReceiveBridgeByte();
      if (sub == 1) {
        ReceiveBridgeString(drav.cmdbuf.data(), kDravCommandBytes);
        drav.cmdready = 1;
      } else if (sub == 3) {
        std::array<char, kDravCommandBytes> dir{};
        ReceiveBridgeString(dir.data(), kDravCommandBytes);
        SetWorkingDirectory(dir.data());
      } else if (sub == 99) {
        drav.quitreq = 1;
      }
      return 0;
    }
    case 6: {
      const int section = ReceiveBridgeByte();
      if (section == 0) {
        // A failed call detaches the front end, so attached is tested before each section.
        for (int k = 1; k <= 5 && drav.attached; ++k) SendGridSection(k);
      } else if (section >= 1 && section <= 5) {
        SendGridSection(section);
      }
      // Section 6 has no body and closes the reply, even when the number asked for was outside 0
      // to 5.
      SendBridgeCode(7);
      SendBridgeCode(6);
      return 0;
    }
    case 7:
      drav.catreq = 1;
      SendModelCatalogues();
      return 0;
    case 8:
      // The value is not used, but the byte must be taken so that the next read starts at a
      // message code.
      ReceiveBridgeByte();
      SendStateDump();
      return 0;
    case 99: SendBridgeCode(98); return 0;
    default:
      ConWrite("Unknown code:" + std::to_string(code) + " - ignored\n");
      ConFlush();
      return 0;
  }
}

int WaitForDravInput(std::string& line) {
  line.clear();
  // A quit noted by ReadDravMessage is answered with 98 and cleared here, so one request is
  // answered once.
  if (drav.quitreq) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    SendBridgeCode(98);
    drav.quitreq = 0;
  }
  if (!drav.attached) return 0;
  // A line that arrived during a poll is taken as it is; otherwise ask for one.
  while (!drav.cmdready) {
    // Tested on each round, so a detach or a stop signal ends the wait with an empty line.
    if (!drav.attached || ConStopSignal() != 0) return 0;
    SendStateDump();
    SendBridgeCode(90);
    while (ReadDravMessage(1) == 1) {
    }
  }
  const size_t n = std::min<size_t>(std::strlen(drav.cmdbuf.data()), kInputCols);
  line.assign(drav.cmdbuf.data(), n);
  drav.cmdready = 0;
  return static_cast<int>(n);
}
