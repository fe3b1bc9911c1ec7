-- wrk script for a page behind a login: every request carries the session's
-- cookie and the browser's User-Agent, and POSTs the form when one is given.
--   QN_DIGEST  the session cookie's value (Digest=...)
--   QN_AGENT   the User-Agent the session logged in with
--   QN_FORM    url-encoded form fields; empty or unset: a GET
local form = os.getenv("QN_FORM") or ""
local digest = os.getenv("QN_DIGEST") or ""
if form ~= "" then
  wrk.method = "POST"
  wrk.body = form
  wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
end
if digest ~= "" then
  wrk.headers["Cookie"] = "Digest=" .. digest
end
wrk.headers["User-Agent"] = os.getenv("QN_AGENT") or "wrk"
