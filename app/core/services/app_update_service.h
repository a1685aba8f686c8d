#pragma once

// The app's own update service. The desktop never downloads or installs an update itself (the
// update dialog opens the download page in the browser), so it holds nothing; the update-download
// state creates it once.
class AppUpdateService {
public:
    static AppUpdateService &instance();

private:
    AppUpdateService() = default;
};
