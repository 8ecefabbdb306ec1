#include <curl/curl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "xstd/child_environment.h"

namespace {

std::size_t append(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// What a process of its own sees, from its start to its first libcurl calls: 0 when all is as it
// should be, else the step that went wrong.
int first_calls() {
  if (xstd::library_mapped("/libcurl.so")) return 1;
  CURLU* url = curl_url();
  if (url == nullptr) return 2;
  char* host = nullptr;
  const bool parsed = curl_url_set(url, CURLUPART_URL, "https://example.test:8443/a", 0) == CURLUE_OK &&
                      curl_url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && std::string(host) == "example.test";
  curl_free(host);
  curl_url_cleanup(url);
  if (!parsed) return 3;
  if (!xstd::library_mapped("/libcurl.so")) return 4;
  // A transfer whose options take a text, a function, a pointer and a file offset.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("curl-library-" + std::to_string(getpid()));
  std::ofstream(file) << "hello world";
  const std::string address = "file://" + file.string();
  std::string body;
  CURL* easy = curl_easy_init();
  if (easy == nullptr) return 5;
  curl_easy_setopt(easy, CURLOPT_URL, address.c_str());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, append);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(6));
  const CURLcode code = curl_easy_perform(easy);
  curl_easy_cleanup(easy);
  std::filesystem::remove(file);
  if (code != CURLE_OK || body != "world") return 6;
  return 0;
}

// libcurl is not among the libraries mapped at the start: it comes with the first call, and the
// calls then reach it. Looked at in a process of this binary started for it, whose first calls
// they are (other tests of the binary make calls of their own).
TEST(CurlLibrary, IsOpenedAtTheFirstCallAndCallsReachIt) {
  // 1: mapped at the start; 2-3: a URL handle; 4: not mapped after a call; 5-6: a transfer; -1: no exit.
  EXPECT_EQ(xstd::status_of_steps_alone("CurlLibrary.IsOpenedAtTheFirstCallAndCallsReachIt",
                                        "TOVANA_CURL_LIBRARY_CHILD", first_calls),
            0);
}

}  // namespace
