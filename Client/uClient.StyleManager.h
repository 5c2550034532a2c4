#pragma once

#include <memory>

class TContainer;
class TdmlookAndFeelDataZUQ;

class IZUQStyleManager
{
public:
    virtual ~IZUQStyleManager() = default;
    virtual TdmlookAndFeelDataZUQ *GetData() = 0;
};

// Holds the product's layout looks for the forms; the container owns it.
class TZUQStyleManager : public IZUQStyleManager
{
public:
    TZUQStyleManager();
    ~TZUQStyleManager() override;

    TdmlookAndFeelDataZUQ *GetData() override;

private:
    std::unique_ptr<TdmlookAndFeelDataZUQ> FdmData;
};

// Registers TZUQStyleManager as the singleton behind IZUQStyleManager.
void RegisterStyleManager(TContainer &AContainer);
