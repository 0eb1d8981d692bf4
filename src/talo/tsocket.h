// Socket channels 0 to 5: TCP on this machine, channel c on port base + c (3333 + c
// unless a test moves the base). Status codes: 0 done, 9 failed, 10 channel outside 0 to 5.
// Every wait for a peer or for data polls ESC each 100 ms; ESC ends it with error 104
// (status 9).
#pragma once
#include <cstdint>

inline constexpr int kSocketChannels = 6;
inline constexpr int kSocketPortBase = 3333;

// Direction 1 listens on 127.0.0.1 and accepts one peer, whose first 4 bytes must equal
// word; direction 0 connects (within half a second) and sends word; any other direction
// does nothing. A channel already open is closed first; on a failure the channel is left
// closed and the port is free again.
int OpenSocketChannel(int direction, int channel, int32_t word);
// Closes the channel (0 also when it was not open).
int CloseSocketChannel(int channel);
// Receives n bytes, waiting until they arrive; 9 when the peer closed, the wait limit
// passed or the receive failed. A channel that is not open transfers nothing.
int ReadSocketChannel(void* buffer, int n, int channel);
// Sends n bytes (kept until the next flush); a channel that is not open sends nothing.
int WriteSocketChannel(const void* buffer, int n, int channel);
// Sends what was kept; 9 when the send failed.
int FlushSocketChannel(int channel);
// 1 while the channel is open.
int SocketChannelOpen(int channel);
// The port of channel c.
int SocketChannelPort(int channel);
// Closes every channel (program end, tests).
void CloseAllSocketChannels();

// Test hooks: the port of channel 0, and a limit in milliseconds on every wait for a peer
// or for data (0: wait without limit, as the program does).
void SetSocketPortBase(int base);
void SetSocketWaitLimit(int milliseconds);
