#include "app/main/QtArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velloran::app {
namespace {

// An argument vector of buffers of its own, as a process gets it: equal texts at different
// addresses.
struct ArgumentVector {
    explicit ArgumentVector(std::vector<std::string> texts) : texts(std::move(texts)) {
        for (std::string& text : this->texts)
            pointers.push_back(text.data());
    }
    int count() const { return int(pointers.size()); }
    std::vector<std::string> texts;
    std::vector<char*> pointers;
};

// The arguments as one text, for readable failures.
std::string joinedArguments(const QStringList& arguments) {
    return arguments.join(' ').toStdString();
}

std::string givenToQt(QtArguments& arguments) {
    QStringList texts;
    for (int i = 0; i < arguments.count(); ++i)
        texts += QString::fromLocal8Bit(arguments.vector()[i]);
    return joinedArguments(texts);
}

// What Qt does with an option it reads: removes it and its value, moving the rest up.
void takeAsQtDoes(QtArguments& arguments, int index, int length) {
    char** vector = arguments.vector();
    int& count = arguments.count();
    for (int i = index; i + length <= count; ++i)
        vector[i] = vector[i + length];
    count -= length;
}

TEST(QtArguments, DisplaySettingsAreKeptFromQtAndStayInPlace) {
    ArgumentVector process({"Velloran", "sample.groom", "--display", "guides=yes", "--set", "a.b=1",
                            "--display", "tubes=1"});
    QtArguments arguments(process.count(), process.pointers.data());
    EXPECT_EQ(givenToQt(arguments), "Velloran sample.groom --set a.b=1");
    EXPECT_EQ(arguments.vector()[arguments.count()], nullptr);
    EXPECT_EQ(joinedArguments(arguments.remaining()),
              "Velloran sample.groom --display guides=yes --set a.b=1 --display tubes=1");
}

TEST(QtArguments, WhatQtTakesIsGoneAndTheSameTextElsewhereStays) {
    ArgumentVector process(
        {"Velloran", "-style", "fusion", "--display", "guides=yes", "fusion", "-platform", "xcb"});
    QtArguments arguments(process.count(), process.pointers.data());
    ASSERT_EQ(givenToQt(arguments), "Velloran -style fusion fusion -platform xcb");
    takeAsQtDoes(arguments, 4, 2);
    takeAsQtDoes(arguments, 1, 2);
    EXPECT_EQ(joinedArguments(arguments.remaining()), "Velloran --display guides=yes fusion");
}

TEST(QtArguments, ADisplayWithoutAValueGoesToQtAsItIs) {
    // Qt's platform takes "--display" only with a value; the run then reports it as unknown.
    ArgumentVector process({"Velloran", "--set", "a.b=1", "--display"});
    QtArguments arguments(process.count(), process.pointers.data());
    EXPECT_EQ(givenToQt(arguments), "Velloran --set a.b=1 --display");
    EXPECT_EQ(joinedArguments(arguments.remaining()), "Velloran --set a.b=1 --display");
}

} // namespace
} // namespace velloran::app
