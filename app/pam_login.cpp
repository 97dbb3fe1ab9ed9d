/*
 * Decodes a Basic authorization header into a user and password, and puts such a pair to a PAM
 * service. PAM asks for the two through a callback, which reads them from the caller's
 * BasicCredentials by pointer, so that object must outlive the whole PAM exchange. No state is
 * shared between calls.
 */
#include "app/pam_login.hpp"

#include <cups/cups.h>
#include <security/pam_appl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace app {

namespace {

// PAM's conversation: the password for every prompt that hides its answer, the user name
// for the others.
int converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    if (count <= 0) return PAM_CONV_ERR;
    const auto* credentials = static_cast<const BasicCredentials*>(data);
    // PAM frees the array and each answer with free(), hence calloc and strdup rather than new.
    // The zeroed entries leave a null answer for messages that only inform.
    auto* replies = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(count), sizeof **responses));
    if (!replies) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        switch (messages[i]->msg_style) {
            case PAM_PROMPT_ECHO_OFF:
                replies[i].resp = ::strdup(credentials->password.c_str());
                break;
            case PAM_PROMPT_ECHO_ON:
                replies[i].resp = ::strdup(credentials->user.c_str());
                break;
            default:
                break;
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

}  // namespace

std::optional<BasicCredentials> basicCredentials(const char* header) {
    if (!header || std::strncmp(header, "Basic ", 6) != 0) return std::nullopt;
    const char* encoded = header + 6;
    while (*encoded == ' ') ++encoded;
    std::vector<char> decoded(std::strlen(encoded) + 4);
    // Goes in as the buffer's size and comes back as the count of decoded bytes.
    int length = static_cast<int>(decoded.size());
    if (!httpDecode64_2(decoded.data(), &length, encoded)) return std::nullopt;
    const std::string pair(decoded.data(), static_cast<std::size_t>(std::max(length, 0)));
    const std::size_t colon = pair.find(':');
    // Split at the first colon, so a password may hold more: "ann:a:b" gives user "ann" and
    // password "a:b". An empty user is refused, an empty password is not.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    return BasicCredentials{pair.substr(0, colon), pair.substr(colon + 1)};
}

bool pamAccepts(const std::string& service, const BasicCredentials& credentials,
                const std::string& remoteHost) {
    pam_conv conversation{converse, const_cast<BasicCredentials*>(&credentials)};
    pam_handle_t* handle = nullptr;
    int status = ::pam_start(service.c_str(), credentials.user.c_str(), &conversation, &handle);
    // Each step runs only if the one before succeeded, and `status` keeps the first failure for
    // pam_end. A right password is not enough: pam_acct_mgmt can still turn away an expired
    // account.
    if (status == PAM_SUCCESS) status = ::pam_set_item(handle, PAM_RHOST, remoteHost.c_str());
    if (status == PAM_SUCCESS) status = ::pam_authenticate(handle, PAM_SILENT);
    if (status == PAM_SUCCESS) status = ::pam_acct_mgmt(handle, PAM_SILENT);
    if (handle) ::pam_end(handle, status);
    return status == PAM_SUCCESS;
}

}  // namespace app
