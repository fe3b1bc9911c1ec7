// Command tables of the extension classes.
//
// Each extension class has one static table of rows; a row names the command,
// its handler, the parameter types (taken from the handler's signature) and
// the parameter declaration. Adding a command is one row:
//
//   QN_COMMAND(CQnPullExtension, MailList,
//              "Mailbox Next=msg_list.kpx Error=close.kpx Digest=~ UserName=~ Refresh=1")
//
// Handlers are member functions of the extension class:
//   void Handler(CHttpServerContext* pCtxt, <one argument per parameter>);
// with LPTSTR for text, short, long (or LONG), float and double, and for the
// raw body the pair (LPVOID data, DWORD length) as the only parameter.
//
// Declaration syntax: names separated by blanks, in the handler's argument
// order. "Name" is required; "Name=default" has a default text; a default
// holding blanks is written in double quotes: Subject="no subject". Required
// names come before names with defaults. A raw-body or parameterless command
// declares nothing (""). Defaults are converted like request values (texts are
// URL-decoded). The default "~" conventionally means "not given".
//
// A command that changes anything (a login, a send, a removal, a new
// mailbox) is written with QN_POST_COMMAND: the server then runs it only for
// a POST, so that no link, image or navigation from elsewhere can act for a
// user. Reading commands stay reachable by GET.
//
// Every table ends with the Default row, which is also the table's default.
#pragma once
#include <cstddef>
#include <utility>

#include "platform/types.h"

class CHttpServer;
class CHttpServerContext;

enum class ParamType : char {
  Short = 'S',
  Long = 'L',
  Float = 'F',
  Double = 'D',
  Text = 'T',
  RawBody = 'R',
};

// One bound parameter as the thunk hands it on.
struct BoundValue {
  short nShort = 0;
  LONG nLong = 0;
  float fFloat = 0;
  double dDouble = 0;
  char* pszText = nullptr;  // text, or the raw body (NUL-terminated)
  DWORD dwLength = 0;       // raw body length in bytes
};

typedef void (*CommandThunk)(CHttpServer* server, CHttpServerContext* ctxt,
                             const BoundValue* values);

struct CommandEntry {
  const char* pszName;
  CommandThunk pfnThunk;
  const ParamType* pTypes;
  int nTypes;
  const char* pszDeclaration;
  bool bPostOnly;  // changes state: refused unless the request is a POST
};

struct CommandTable {
  const CommandEntry* pEntries;
  int nEntries;

  // Row of a command name (compared ignoring ASCII case), or null.
  const CommandEntry* Find(const char* name, size_t length) const;
  // The last row: the Default command.
  const CommandEntry* GetDefault() const {
    return nEntries > 0 ? &pEntries[nEntries - 1] : nullptr;
  }
};

template <size_t N>
constexpr CommandTable MakeCommandTable(const CommandEntry (&rows)[N]) {
  return CommandTable{rows, static_cast<int>(N)};
}

namespace command_detail {

template <typename T>
struct Param;
template <>
struct Param<short> {
  static constexpr ParamType kType = ParamType::Short;
  static short Get(const BoundValue& v) { return v.nShort; }
};
template <>
struct Param<int> {
  static constexpr ParamType kType = ParamType::Long;
  static int Get(const BoundValue& v) { return v.nLong; }
};
template <>
struct Param<long> {
  static constexpr ParamType kType = ParamType::Long;
  static long Get(const BoundValue& v) { return v.nLong; }
};
template <>
struct Param<float> {
  static constexpr ParamType kType = ParamType::Float;
  static float Get(const BoundValue& v) { return v.fFloat; }
};
template <>
struct Param<double> {
  static constexpr ParamType kType = ParamType::Double;
  static double Get(const BoundValue& v) { return v.dDouble; }
};
template <>
struct Param<char*> {
  static constexpr ParamType kType = ParamType::Text;
  static char* Get(const BoundValue& v) { return v.pszText; }
};

template <typename Fn, Fn Handler>
struct Thunk;

template <typename C, typename... A, void (C::*Handler)(CHttpServerContext*, A...)>
struct Thunk<void (C::*)(CHttpServerContext*, A...), Handler> {
  // One spare entry, so that a command without parameters has an array too.
  static constexpr ParamType kTypes[sizeof...(A) + 1] = {Param<A>::kType..., ParamType::Text};
  static constexpr int kCount = sizeof...(A);

  static void Call(CHttpServer* server, CHttpServerContext* ctxt, const BoundValue* values) {
    CallWith(static_cast<C*>(server), ctxt, values, std::index_sequence_for<A...>{});
  }

 private:
  template <size_t... I>
  static void CallWith(C* self, CHttpServerContext* ctxt, const BoundValue* values,
                       std::index_sequence<I...>) {
    (self->*Handler)(ctxt, Param<A>::Get(values[I])...);
  }
};

// The raw body: one declared parameter, two arguments.
template <typename C, void (C::*Handler)(CHttpServerContext*, void*, DWORD)>
struct Thunk<void (C::*)(CHttpServerContext*, void*, DWORD), Handler> {
  static constexpr ParamType kTypes[1] = {ParamType::RawBody};
  static constexpr int kCount = 1;

  static void Call(CHttpServer* server, CHttpServerContext* ctxt, const BoundValue* values) {
    (static_cast<C*>(server)->*Handler)(ctxt, values[0].pszText, values[0].dwLength);
  }
};

}  // namespace command_detail

#define QN_COMMAND_THUNK(Class, Method) \
  command_detail::Thunk<decltype(&Class::Method), &Class::Method>

#define QN_COMMAND_ROW(Class, Method, Declaration, PostOnly)                                  \
  CommandEntry {                                                                              \
#Method, &QN_COMMAND_THUNK(Class, Method)::Call, QN_COMMAND_THUNK(Class, Method)::kTypes, \
        QN_COMMAND_THUNK(Class, Method)::kCount, Declaration, PostOnly                        \
  }

// A row whose command name is the handler's name: a reading command.
#define QN_COMMAND(Class, Method, Declaration) QN_COMMAND_ROW(Class, Method, Declaration, false)
// The same for a command that changes state: POST only.
#define QN_POST_COMMAND(Class, Method, Declaration) QN_COMMAND_ROW(Class, Method, Declaration, true)
