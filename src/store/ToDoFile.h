#pragma once

#include "store/Database.h"

#include <QString>

// ToDo.mdb with its table ToDoList, open while the Day/ToDo page is shown.
// The items themselves are read and written through this class.
class ToDoFile {
public:
    EngineStatus Open(const QString& path);
    void Close();
    bool IsOpen() const { return db_.IsOpen(); }

private:
    Database db_;
};
