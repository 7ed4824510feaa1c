#pragma once

// The hosted service's paths and the words its clients read in its answers.

namespace quillcart::sandbox {

// Markers the client reads in administration answers.
inline constexpr const char* kChangedMarker = "Your Checkout HTML Has Been Changed";
inline constexpr const char* kNotChangedMarker = "Your Checkout HTML Has Not Been Changed";
inline constexpr const char* kIncorrectLoginMarker = "Incorrect Login.";
inline constexpr const char* kSerialPromptMarker = "Please Enter your Serial Number:";

// Paths of the three endpoints.
inline constexpr const char* kOrderPath = "/o/order.dll";
inline constexpr const char* kRetrievePath = "/g/getorders.dll";
inline constexpr const char* kAdminPath = "/a/admin.dll";

}  // namespace quillcart::sandbox
