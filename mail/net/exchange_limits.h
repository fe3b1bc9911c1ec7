// The bounds of one request's exchange with a mail server, whatever the
// server sends: the time the whole exchange may take, and the size of one
// message (or reply, or literal) held while it arrives. The installation
// sets both in qnshare.ini; these are the defaults.
#pragma once
#include <cstddef>

struct CExchangeLimits {
  // As large as the replies the IMAP4 client always took.
  static constexpr size_t kDefaultMaxMessageSize = size_t(64) << 20;
  // Twice one receive's time-out: a slow server finishes, a trickling one
  // does not hold the request (and a worker) for long.
  static constexpr int kDefaultDeadlineSeconds = 120;

  size_t maxMessageSize = kDefaultMaxMessageSize;
  int deadlineSeconds = kDefaultDeadlineSeconds;  // 0: none
};
