#ifndef InterestOperatorFactory_h
#define InterestOperatorFactory_h

namespace Orva {

  class InterestOperator;
  class Pvl;

  /**
   * Creates the interest operator named by the keyword Name of the
   * definition's group "Operator" through the plug-in table
   * "InterestOperator.plugin": the working directory's table when there is
   * one, else the installation's. The plug-in's routine receives the
   * definition itself; the caller owns the new operator.
   */
  class InterestOperatorFactory {
    public:
      static InterestOperator *Create(Pvl &definition);

    private:
      InterestOperatorFactory() = delete;
  };
}

#endif
