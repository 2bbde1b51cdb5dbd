#include "net/ftp_session.h"

#include "net/ftp_common.h"

namespace net {
namespace {

std::string with_slash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// Removes "." and empty components and resolves "..", never above the root.
std::string normalize(std::string_view path) {
  std::string out = "/";
  std::size_t i = 0;
  while (i <= path.size()) {
    auto end = path.find('/', i);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(i, end - i);
    if (part == "..") {
      if (out.size() > 1) out.erase(out.rfind('/', out.size() - 2) + 1);
    } else if (!part.empty() && part != ".") {
      out += part;
      out += '/';
    }
    i = end + 1;
  }
  if (!path.empty() && path.back() != '/' && out.size() > 1) out.pop_back();
  return out;
}

}  // namespace

FtpSession::FtpSession(FtpAccount account, FtpOptions options)
    : account_(std::move(account)), options_(options), curl_(std::make_unique<CurlEasy>()) {
  prepare(ftp_url(account_, "/"));
  curl_->set(CURLOPT_NOBODY, 1L);
  CURLcode code = curl_->perform();
  if (code != CURLE_OK)
    throw transfer_error(code, "cannot open the connection", curl_->error_text(code));
  char* entry = nullptr;
  if (curl_easy_getinfo(curl_->get(), CURLINFO_FTP_ENTRY_PATH, &entry) == CURLE_OK && entry &&
      *entry == '/')
    current_ = with_slash(normalize(entry));
}

FtpSession::~FtpSession() = default;

void FtpSession::prepare(const std::string& url) {
  curl_->reset();
  detail::set_ftp_options(*curl_, account_, options_);
  curl_->set(CURLOPT_URL, url.c_str());
}

std::string FtpSession::absolute(std::string_view remote) const {
  if (remote.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    throw Error(kBadName, "The filename, directory name, or volume label syntax is incorrect.");
  if (!remote.empty() && remote.front() == '/') return normalize(remote);
  return normalize(current_ + std::string(remote));
}

bool FtpSession::set_current_folder(std::string_view folder) {
  std::string target = with_slash(absolute(folder));
  // libcurl enters the folder of the URL itself, so its own idea of the server's current
  // folder stays true; a refusal is its error and leaves ours unchanged.
  try {
    prepare(ftp_url(account_, target, true));
    curl_->set(CURLOPT_NOBODY, 1L);
    CURLcode code = curl_->perform();
    if (code != CURLE_OK) return false;
  } catch (const Error&) {
    return false;
  }
  current_ = target;
  return true;
}

void FtpSession::put(const std::string& local_path, std::string_view remote, std::uint64_t& sent) {
  sent = 0;
  std::string path = absolute(remote);
  SourceFile file(local_path);
  prepare(ftp_url(account_, path, true));
  detail::TransferState state;
  state.source = &file;
  state.upload = true;
  detail::bind_transfer(*curl_, state, options_);
  CURLcode code = curl_->perform();
  curl_off_t uploaded = 0;
  if (curl_easy_getinfo(curl_->get(), CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK &&
      uploaded > 0)
    sent = static_cast<std::uint64_t>(uploaded);
  if (state.failure) std::rethrow_exception(state.failure);
  if (code != CURLE_OK) throw transfer_error(code, "upload failed", curl_->error_text(code));
}

void FtpSession::get(std::string_view remote, const std::string& local_path, bool replace) {
  std::string path = absolute(remote);
  if (!replace && local_exists(local_path)) throw Error(kFileExists, "The file exists.");
  prepare(ftp_url(account_, path, true));
  PendingFile file(local_path);
  detail::TransferState state;
  state.sink = &file;
  detail::bind_transfer(*curl_, state, options_);
  detail::run_transfer(*curl_, state, "download failed");
  file.commit(replace);
}

void FtpSession::remove_file(std::string_view remote) {
  command("DELE", absolute(remote), "cannot delete the file");
}

void FtpSession::make_folder(std::string_view remote) {
  command("MKD", absolute(remote), "cannot create the folder");
}

void FtpSession::remove_folder(std::string_view remote) {
  command("RMD", absolute(remote), "cannot remove the folder");
}

// One command on the open connection, sent after an empty transfer of the root, so that its
// reply is the last one of the transfer and the reply code read afterwards is its own (before
// the transfer, libcurl's own CWD would answer last). The command is marked so that its
// refusal does not make libcurl drop the connection.
void FtpSession::command(const std::string& verb, std::string_view path, const char* what) {
  prepare(ftp_url(account_, "/"));
  CurlList commands;
  commands.append("*" + verb + " " + std::string(path));
  curl_->set(CURLOPT_POSTQUOTE, commands.get());
  curl_->set(CURLOPT_NOBODY, 1L);
  CURLcode code = curl_->perform();
  curl_->set(CURLOPT_POSTQUOTE, static_cast<curl_slist*>(nullptr));
  if (code != CURLE_OK) throw transfer_error(code, what, curl_->error_text(code));
  long reply = 0;
  curl_easy_getinfo(curl_->get(), CURLINFO_RESPONSE_CODE, &reply);
  if (reply < 200 || reply >= 300)
    throw Error(kExtendedError,
                std::string(what) + ": the server answered " + std::to_string(reply));
}

}  // namespace net
