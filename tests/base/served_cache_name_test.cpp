#include "base/served_cache_name.h"

#include <gtest/gtest.h>

namespace {

// Every name the cache refuses gets a served form that keeps what the user
// recognises; served names pass untouched, so the gate can run twice.
TEST(ServedCacheNameTest, RefusedNamesGetAServedForm) {
  const struct {
    const char* name;
    bool served;
    const char* form;
  } cases[] = {
      {"x.mbc", false, "x.mbc_"},
      {"X.MBC", false, "X.MBC_"},
      {"x.dwn", false, "x.dwn_"},
      {"$_mail_$.dat", false, "__mail_$.dat"},
      {"$_list_$.dat", false, "__list_$.dat"},
      {"$_$.DAT", false, "__$.DAT"},
      {".htaccess", false, "_htaccess"},
      {".mbc", false, "_mbc"},
      {"..x.mbc", false, "_.x.mbc_"},
      {"$_x$.dat.mbc", false, "$_x$.dat.mbc_"},
      {"x.mbc_", true, "x.mbc_"},
      {"x.mbcx", true, "x.mbcx"},
      {"mbc", true, "mbc"},
      {"$_mail_$.dat.txt", true, "$_mail_$.dat.txt"},
      {"$mail$.dat", true, "$mail$.dat"},
      {"x$.dat", true, "x$.dat"},
      {"a.b", true, "a.b"},
      {"\x95\x5c.mbc", false, "\x95\x5c.mbc_"},  // a double-byte name keeps its character
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsServedCacheFileName(c.name), c.served) << c.name;
    const std::string form = ServedCacheFileName(c.name);
    EXPECT_EQ(form, c.form) << c.name;
    EXPECT_TRUE(form.empty() || IsServedCacheFileName(form)) << form;
  }
}

}  // namespace
