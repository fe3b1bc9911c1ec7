// ForwardBody, the user setting that says what a forward carries: 0 the
// quoted text and the attachments, ticked; 1 the same with every text part;
// 2 the whole message attached; 3 the whole structure quoted.
#pragma once

// True when the compose page offers the message's parts one by one.
inline bool OffersForwardParts(int forwardBody) {
  return forwardBody == 0 || forwardBody == 1;
}
