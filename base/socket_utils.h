// Socket helpers of the mail clients: open, connect (optionally from a
// reserved local port), send whole lines, close; and the host-name lookups.
// Ports travel in network byte order between GetServicePort and ConnectSocket.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/cstring.h"
#include "platform/socket.h"
#include "platform/types.h"

// The socket layer needs no start-up here; both always succeed (0).
int StartupWinsock();
int CleanupWinsock();

// explicitPort when it is a port number (1-65535); else the system's entry for
// the service over the protocol; else defaultPort. Network byte order.
WORD GetServicePort(LPCSTR service, LPCSTR protocol, int defaultPort, int explicitPort);

// A new IPv4 TCP socket, or INVALID_SOCKET.
SOCKET OpenSocket();
// Resolves the host (a dotted address is used as it is) and connects within
// the socket's time-out. With reservedPort the socket is first bound to the
// highest free local port from 1023 down to 513.
BOOL ConnectSocket(SOCKET s, LPCSTR host, WORD port, bool reservedPort);
// Shuts both directions down and closes; what was sent still arrives.
void CloseSocket(SOCKET s);

BOOL SendAll(SOCKET s, const char* bytes, size_t length);
// One protocol line: the formatted text, never cut, then CR LF. A text that
// holds CR, LF or NUL would smuggle a second command; it is refused unsent.
BOOL SendLine(SOCKET s, LPCSTR format, ...) __attribute__((format(printf, 2, 3)));
bool SendLineText(SOCKET s, const CString& line);
// Several such lines in one write (pipelined commands); none is sent when
// any would be refused.
bool SendLineTexts(SOCKET s, const std::vector<CString>& lines);

// TRUE for a non-empty text in four-part dotted decimal form.
BOOL IsDottedAddress(LPCSTR text);
// Reverse lookup of a dotted address; name is left as it was unless one is found.
bool GetHostNameByAddress(LPCSTR address, CString& name);
// First IPv4 address of a host as dotted text; address is left as it was when
// the host cannot be resolved.
bool GetHostAddress(LPCSTR host, CString& address);
// "[a.b.c.d]" of the local host name's first address, else "unknown"; cut to
// the buffer and always NUL-terminated.
void GetLocalHostAddress(LPSTR buffer, int size);
