#pragma once

// Connects the HTTP layer to the settings store and the localisation layer: the request options
// read the sign-in token through SharedPref ("token", none as ""), and ServerFailure messages are
// the interface texts of their keys. Run once at start-up, before the first request.
class NetworkSetup {
public:
    NetworkSetup() = delete;
    static void install();
};
