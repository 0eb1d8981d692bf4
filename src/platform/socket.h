// TCP stream sockets on this machine: one listening port per process (127.0.0.1 only, so
// no other host can connect), and connections whose sends are kept in a buffer until
// Flush. Every wait takes a time-out in milliseconds; kNoLimit waits without end.
#pragma once
#include <string>

class Socket {
 public:
  static constexpr unsigned kNoLimit = ~0u;

  // kind 1: a stream socket (the only kind there is).
  explicit Socket(unsigned kind = 1);
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Starts listening on 127.0.0.1:port (SO_REUSEADDR, so a port just closed can be taken
  // again at once); a port listened on before is given up first. False when it fails.
  static bool Listen(int port);
  // Gives up the listening port (nothing when none).
  static void StopListening();

  // Accepts one connection on the listening port; false when none came within the
  // time-out, or when nothing listens.
  bool GetConnection(unsigned timeoutMs);
  // Connects to port on host (nullptr: this machine, 127.0.0.1; else a dotted address),
  // trying again until the time-out when the port refuses.
  bool Connect(const char* host, int port, unsigned timeoutMs);
  // Keeps n bytes for the next Flush.
  void Send(const void* data, unsigned n);
  // Sends what is kept; true once all of it is sent. On a time-out the rest stays kept.
  bool Flush(unsigned timeoutMs);
  // Bytes kept for Flush.
  size_t Pending() const { return out_.size(); }
  // Receives up to n bytes, waiting until all n came, the time-out ended or the
  // connection ended; the number received.
  unsigned Receive(void* data, unsigned n, unsigned timeoutMs);
  // Closes the connection (the kept bytes are dropped).
  void Close();

  bool Connected() const { return fd_ >= 0; }
  // The peer closed the connection, or it failed.
  bool Ended() const { return ended_; }

 private:
  int fd_ = -1;
  bool ended_ = false;
  std::string out_;
};
