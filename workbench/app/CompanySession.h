#pragma once

#include <QString>

class HostConnection;

// What a window working on the host needs of the program: the one connection
// and the databases the last connect named.
class CompanySession
{
public:
    virtual ~CompanySession() = default;

    virtual HostConnection &connection() = 0;
    virtual QString masterDatabase() const = 0;
    // The chosen company and period's database.
    virtual QString companyDatabase() const = 0;
};
