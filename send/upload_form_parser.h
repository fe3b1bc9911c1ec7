// Reading a compose form posted as multipart/form-data into a CUploadForm.
// It writes nothing: files stay spans of the body. Every scan stays inside
// the body's length; the delimiter is searched for, never compared byte by
// byte along the body, since uploads run to megabytes.
#pragma once
#include <cstddef>
#include <string>

class CHttpServerContext;
class CUploadForm;

// The "boundary" parameter of the request's CONTENT_TYPE, then the parts of
// the body. Without a boundary the form keeps its initial values.
void ParseUploadForm(CHttpServerContext* ctxt, const char* body, size_t length, CUploadForm& form);

// The parts of body between delimiters "--" boundary: each part's
// Content-Disposition (folded lines joined) names its field; a part with no
// content leaves its field alone. A body cut before the closing delimiter
// keeps what was read, its last part up to the end of the body included.
void ParseMultipartForm(const std::string& boundary, const char* body, size_t length,
                        CUploadForm& form);
