// Whether a form post comes from a page of another site: a cross-site page
// could otherwise log its visitor in to an account of its choosing, or act
// in the visitor's session.
#pragma once

// origin, fetchSite and host are the request's Origin, Sec-Fetch-Site and
// Host headers, null when absent. Origin decides when present: its
// host[:port] must equal Host, a default port on either side ignored; "null"
// counts as another site unless Sec-Fetch-Site says "same-origin". Without
// Origin only "Sec-Fetch-Site: cross-site" refuses, so clients that send
// neither header still post.
bool IsCrossSitePost(const char* origin, const char* fetchSite, const char* host);
