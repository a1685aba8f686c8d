#pragma once

// The local OpenAPI configuration: usable once the service's address is set (the shipped
// settings set it). Local signing also needs the credentials of the signing settings.
class NetEaseOpenApiLocalConfig {
public:
    static bool canUseOpenApi();
};

