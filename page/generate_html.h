// GenerateHtml: any page template with its variables filled, for a user
// within that user's session or for a user level; no mail store is opened.
#pragma once
#include "platform/cstring.h"
#include "platform/types.h"

class CCommonInformation;
class CHttpServerContext;
class CTemplatePage;

// The command's parameters; "~" (or null) is a parameter not given.
struct GenerateHtmlRequest {
  LPCTSTR pszError = "error.kpx";
  LPCTSTR pszDigest = "~";
  LPCTSTR pszUserName = "~";
  LPCTSTR pszUserLevel = "~";
  LPCTSTR pszFileName = "~";
  LPCTSTR pszMailbox = "~";
  LPCTSTR pszSeqNo = "~";
  LPCTSTR pszUid = "~";
  LPCTSTR pszToAddress = "~";
};

// Fills the page for the request as the handler skeleton does before the
// command's own step: the values the calling page hands on, then the user or
// the level. Returns the result code.
int PreparePage(CCommonInformation& information, CHttpServerContext* ctxt,
                const GenerateHtmlRequest& request, CTemplatePage& page);

// The template FileName names: its last component only, so no folder part
// survives ("sub/menu.kpx" and "sub\menu.kpx" give "menu.kpx").
CString GetTemplateBaseName(const char* fileName);
